/*
 * Builds a two-level text table from localised JSON and answers lookups in it. Each source,
 * built-in file or given text, is first stored in _json and then merged by loadJson, so several
 * texts add up in one table. _data holds the items, while _order remembers when each name first
 * appeared, which decides lookups by key alone. _json and _filePath describe the latest source
 * only, not the whole table.
 */
#include "content/LanguagesData.h"

#include <charconv>
#include <filesystem>

#include "content/ContentPaths.h"
#include "platform/folders/FileUtil.h"
#include "platform/log/Log.h"

namespace TesselKit::Tesselang {
namespace {

constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

// No path and a file system error both count as a missing file.
bool Exists(const std::optional<std::filesystem::path>& path) {
    std::error_code ec;
    return path && std::filesystem::exists(*path, ec);
}

}  // namespace

LanguagesData::LanguagesData() = default;

LanguagesData::LanguagesData(std::string language, std::string filePrefix)
    : _lang(std::move(language)), _filePrefix(std::move(filePrefix)) {
    readLocalizedJson();
}

LanguagesData::LanguagesData(FromText, std::optional<std::string> json, std::string language, std::string filePrefix)
    : _lang(std::move(language)), _filePrefix(std::move(filePrefix)) {
    if (!json || json->empty()) {
        readLocalizedJson();
    } else {
        _json = std::move(*json);
        loadJson();
    }
}

void LanguagesData::Initialize(const std::string& json, const std::string& language) {
    // The code is set first, so an error line from loadJson names the new language. With an empty
    // text only the code changes.
    if (!language.empty()) _lang = language;
    if (json.empty()) return;
    _json = json;
    loadJson();
}

void LanguagesData::Initialize(const std::vector<std::string>& json, const std::string& language) {
    if (!language.empty()) _lang = language;
    // Later texts win: an item in the second text replaces the whole item of that name from the
    // first.
    for (const std::string& text : json) {
        _json = text;
        loadJson();
    }
}

void LanguagesData::LoadJson(std::string language, std::string json) {
    _lang = std::move(language);
    _json = std::move(json);
    loadJson();
}

bool LanguagesData::loadJson() {
    std::string why;
    std::optional<LangJsonData> record = FromJson<LangJsonData>(_json, &why);
    // Tested before the record and table are touched, so a bad text leaves both as they were;
    // _json still holds the bad text.
    if (!record) {
        platform::Log::Error("localised JSON of " + _lang + " cannot be read: " + why);
        return false;
    }
    _jData = std::move(*record);
    for (const LangJsonItem& item : _jData.data) {
        // Assigning an empty item drops the old keys: if "ui" held a and b and the new text gives
        // only b, a is gone.
        auto [it, added] = _data.insert_or_assign(item.item_name, Item{});
        // A replaced item keeps its old place in _order, so each name stands there once.
        if (added) _order.push_back(item.item_name);
        // For a key repeated within one item the last value stays.
        for (const KeyValueItem& pair : item.items) it->second[pair.key] = pair.value;
    }
    return true;
}

void LanguagesData::ReadBuiltinFile(const std::string& path) {
    // Set before reading, so it names the file even when the read throws.
    _filePath = path;
    std::string why;
    std::optional<std::string> text = platform::ReadFile(path, kMaxFileBytes, &why);
    if (!text) throw LanguagesDataError("cannot read " + path + ": " + why);
    _json = std::move(*text);
    loadJson();
}

void LanguagesData::readLocalizedJson() {
    if (!IsPlainFileName(_filePrefix))
        throw LanguagesDataError("the file prefix \"" + _filePrefix + "\" is not a plain file name");
    const bool validCode = IsLanguageCode(_lang);
    if (!validCode)
        platform::Log::Error("language code \"" + _lang + "\" is not 2 to 8 lower-case letters; reading the English files");

    const auto ui = ContentPaths::BuiltinLocalizedJson(_filePrefix, _lang, LocalizedPart::Ui);
    const bool uiExists = Exists(ui);
    platform::Log::Info("language " + _lang + " availability : " + (uiExists ? "True" : "False"));
    // The English path is not tested for existence here; ReadBuiltinFile throws if that file is
    // missing.
    ReadBuiltinFile((uiExists ? *ui : *ContentPaths::BuiltinLocalizedJson(_filePrefix, "eng", LocalizedPart::Ui)).string());

    auto desc = ContentPaths::BuiltinLocalizedJson(_filePrefix, _lang, LocalizedPart::Desc);
    if (!Exists(desc)) {
        platform::Log::Warning("switch " + _lang + " to eng");
        desc = ContentPaths::BuiltinLocalizedJson(_filePrefix, "eng", LocalizedPart::Desc);
    }
    // Read second, so a description item replaces an interface item of the same name, and
    // filePath() and json() then refer to this file.
    ReadBuiltinFile(desc->string());
}

const LanguagesData::Item* LanguagesData::getItem(const std::string& item) const {
    const auto it = _data.find(item);
    if (it == _data.end()) {
        platform::Log::Warning("item " + item + " not found in dictionary");
        return nullptr;
    }
    // The pointer leads into the table: a later load of the same item changes the texts behind it.
    return &it->second;
}

std::string LanguagesData::getText(const std::string& item, const std::string& key) const {
    const auto it = _data.find(item);
    // Missing entries give fixed texts without a warning line, unlike getItem.
    if (it == _data.end()) return "no item";
    const auto found = it->second.find(key);
    return found == it->second.end() ? "no key" : found->second;
}

std::string LanguagesData::getText(const std::string& key) const {
    // Walks from the newest name back: with "ui" added before "desc", a key in both is taken from
    // "desc". at() finds each name because loadJson adds it to _data before _order.
    for (auto name = _order.rbegin(); name != _order.rend(); ++name) {
        const Item& item = _data.at(*name);
        if (const auto found = item.find(key); found != item.end()) return found->second;
    }
    return "";
}

std::uint32_t LanguagesData::lastUpdate() const {
    const std::string& stamp = _jData.update;
    // Keeps the two errors apart: "12a" is an invalid argument, while "4294967296" is all digits
    // and fails below as out of range.
    const bool digits = !stamp.empty() && stamp.find_first_not_of("0123456789") == std::string::npos;
    if (!digits) throw std::invalid_argument("the update stamp \"" + stamp + "\" is not a decimal number");
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(stamp.data(), stamp.data() + stamp.size(), value);
    if (ec == std::errc::result_out_of_range)
        throw std::out_of_range("the update stamp \"" + stamp + "\" is beyond the unsigned 32-bit range");
    if (ec != std::errc() || end != stamp.data() + stamp.size())
        throw std::invalid_argument("the update stamp \"" + stamp + "\" is not a decimal number");
    return value;
}

}  // namespace TesselKit::Tesselang
