/*
 * Loads the language content and keeps it in class-wide maps that outlive a scene.
 * LoadLocalDataPack first builds the English texts from the default pack, then asks the catalogue
 * for the current language's pack and lets BuildTexts mix the two. A second path starts at
 * InitLocalData: it runs GetLocalLanguageList, whose stored handle StartCopy waits on before it
 * loads the older English data. Routines that touch members after a wait hold a Ref to the
 * component and test it, because the object can be gone by then. Failures are mostly logged and
 * leave earlier values in place.
 */
#include "content/LocalDataManager.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "content/ContentPaths.h"
#include "content/ResourceLoader.h"
#include "foundation/PrefKeys.h"
#include "platform/core/SceneObject.h"
#include "platform/folders/FileUtil.h"
#include "platform/folders/Folders.h"
#include "platform/log/Log.h"
#include "platform/net/WebRequest.h"
#include "platform/prefs/Prefs.h"

namespace fs = std::filesystem;
namespace PrefKeys = TesselKit::PrefKeys;
using platform::Log;
using platform::Prefs;

namespace {

// 4 shifted left by 20 bits is 4 * 1,048,576 = 4,194,304 bytes, the size limit handed to ReadFile
// for the language list.
constexpr std::size_t kMaxListBytes = 4u << 20;
// Archive addresses ("jar:...") exist only in Android builds, where the request reads them as
// they stand; this build reads every path as a plain file.
constexpr bool kArchivePaths = false;

const std::string kLang(PrefKeys::kLang);
const std::string kPWait(PrefKeys::kPWait);

// Requests of local files keep to TLS when a path ever turns out to be a web address.
std::string SecureAddress(std::string address) {
    const std::string from = "http://";
    // The replacement is 8 characters long, so the search goes on just behind it; an address that
    // is already secure does not match the pattern.
    for (auto at = address.find(from); at != std::string::npos; at = address.find(from, at + 8))
        address.replace(at, from.size(), "https://");
    return address;
}

// The result is built apart from the pattern, so a star inside the code would not be replaced
// again. "a_*_*" with "jpn" gives "a_jpn_jpn"; an empty pattern gives an empty key.
std::string ReplaceStars(const std::string& pattern, const std::string& code) {
    std::string out;
    for (char c : pattern) {
        if (c == '*') out += code;
        else out += c;
    }
    return out;
}

// The please-wait text of a language, or "" when it has none of its own.
std::string PleaseWait(const TesselKit::Tesselang::LanguagesData& texts) {
    const std::string text = texts.getText("ui", "p_wait");
    // These values count as no text, so that callers go on to a fallback instead of storing a
    // placeholder in the preferences.
    if (text.empty() || text == "-" || text == "no item" || text == "no key") return "";
    return text;
}

// Joining through fs::path adds a separator where one is needed, so a sub-folder may end in a
// slash or not: "data", "icon_lang/" and "jpn.png" give one separator between each part.
std::string Joined(const std::string& folder, const std::string& sub, const std::string& file) {
    fs::path p(folder);
    if (!sub.empty()) p /= sub;
    return (p / file).string();
}

}  // namespace

// langlistObj can be listed as a field because RecordFields.h gives JSON records a field form. The
// catalogue handle and the routine handle are left out; they mean something during the current run
// alone.
void LocalDataManager::Describe(platform::TypeInfo<LocalDataManager>& t) {
    t.Field("sourcePath", &LocalDataManager::sourcePath)
        .Field("targetPath", &LocalDataManager::targetPath)
        .Field("iconPath", &LocalDataManager::iconPath)
        .Field("languagePath", &LocalDataManager::languagePath)
        .Field("iconExtension", &LocalDataManager::iconExtension)
        .Field("languageExtension", &LocalDataManager::languageExtension)
        .Field("langlistObj", &LocalDataManager::langlistObj)
        .Field("defPack", &LocalDataManager::defPack)
        .Field("dataPack", &LocalDataManager::dataPack)
        .Field("isHandleAvailable", &LocalDataManager::isHandleAvailable)
        .Method("InitLocalData", &LocalDataManager::InitLocalData);
}

// Clears the static members and nothing else: a live component keeps its own paths, packs and
// handle, but is no longer reachable through instance.
void LocalDataManager::ResetClassState() {
    instance.reset();
    englishDefault.reset();
    languageList.clear();
    langData.clear();
    defaultLangData.clear();
    sk2country.clear();
}

// The first component to wake takes the instance slot and a later one does not replace it.
// englishDefault gets a default-made value here, so its having a value does not prove that
// GetEnglishDefault has succeeded.
void LocalDataManager::Awake() {
    if (!instance) instance = this;
    if (!englishDefault) englishDefault.emplace();
    platform::DontDestroyOnLoad(&gameObject());
}

void LocalDataManager::Start() { SetPaths(); }

// May be called repeatedly. InitLocalData calls it besides Start, because the list routine builds
// its file name from sourcePath and must not depend on Start having run.
void LocalDataManager::SetPaths() {
    sourcePath = platform::Folders::StreamingAssetsPath().string();
    targetPath = (platform::Folders::PersistentDataPath() / "dinlangs/").string();
}

bool LocalDataManager::IsCurrentLanguageJapan() { return Prefs::GetString(kLang) == "jpn"; }

// Follows the language preference and has no setting of its own, so a change to the language test
// changes this mode too.
bool LocalDataManager::isEduMode() { return IsCurrentLanguageJapan(); }

// Expects ResourceLoader to have filled its country lists already, since they are copied here. The
// English texts are built before the catalogue is asked, so a fallback exists whatever the load
// brings.
platform::Routine LocalDataManager::LoadLocalDataPack() {
    platform::Ref<LocalDataManager> self(this);
    Log::Info("LoadLocalDataPack");
    co_await platform::NextFrame();
    if (!self) co_return;

    // A missing preference means "eng", but a stored empty string is taken as it is and would just
    // remove the stars from the key. ResourceLoader::Start replaces an empty value before it
    // starts its routines.
    const std::string current = Prefs::HasKey(kLang) ? Prefs::GetString(kLang) : "eng";
    Log::Info("currentLang: " + current);
    std::string pattern;
    if (ResourceLoader* loader = ResourceLoader::instance.get()) pattern = loader->AssetName;
    else Log::Error("LocalDataManager: there is no ResourceLoader, so the pack key has no pattern");
    const std::string key = ReplaceStars(pattern, current);
    Log::Info("packName: " + key);

    const auto& country = ResourceLoader::country;
    const auto& codes = ResourceLoader::sk_country;
    // The lists are parallel and the shorter one sets the end: three codes with two names give two
    // entries. A repeated code keeps the name that comes last.
    for (std::size_t i = 0; i < codes.size() && i < country.size(); ++i) sk2country[codes[i]] = country[i];

    if (DataPack* def = defPack.get()) def->Initialize();
    else Log::Error("LocalDataManager: no default pack is set; there are no texts to fall back to");
    // BuildTexts prefers dataPack, so English comes from the default pack as long as dataPack is
    // empty; ResourceLoader::CheckResource empties it before a reload. This call also sets "pwait"
    // to the English text for the time of the load.
    PopulateLangData("eng");
    PopulateDefaultLangData();
    if (DataPack* def = defPack.get()) platform::DontDestroyOnLoad(&def->gameObject());

    Log::Info("fullPath: " + key);
    auto load = platform::AssetCatalogue::InstantiateAsync(key);
    co_await load;
    if (!self) {
        // Nobody is left to keep the pack.
        platform::AssetCatalogue::Release(load);
        co_return;
    }

    // A load that reports success without an object is handled as a failure.
    if (load->status() == platform::CatalogueStatus::Succeeded && load->result()) {
        // The handle is kept even if the object turns out to have no DataPack, because the loaded
        // object still has to be released through it later.
        addressableHandle = load;
        isHandleAvailable = true;
        platform::SceneObject* loaded = load->result();
        platform::DontDestroyOnLoad(loaded);
        Log::Info("LoadAddressable completed!");
        DataPack* pack = loaded->GetComponent<DataPack>();
        if (!pack) {
            Log::Info("dataPack is null, changing to defaultPack");
            pack = defPack.get();
        }
        // Must come before PopulateLangData, which reads the texts through dataPack.
        dataPack = pack;
        if (pack) pack->Initialize();
        // An existing entry is kept. For "eng" it was made above, so nothing is built a second
        // time.
        if (!langData.count(current)) PopulateLangData(current);
    } else {
        Log::Error(load->error().empty() ? "The pack " + key + " could not be loaded" : load->error());
        Log::Info("Change to defPack, File not exist: " + key);
        // No entry is made for the current language on this path; the please-wait text goes back
        // to English and the default pack takes the place of the missing one.
        if (auto it = langData.find("eng"); it != langData.end()) {
            const std::string wait = PleaseWait(it->second);
            if (!wait.empty()) Prefs::SetString(kPWait, wait);
        }
        dataPack = defPack;
    }
}

// Reads both packs without changing them and returns a fresh object, so the caller decides which
// map receives it.
LocalDataManager::LanguagesData LocalDataManager::BuildTexts(const std::string& lang) const {
    const DataPack* pack = dataPack.get();
    const DataPack* def = defPack.get();
    // The two texts are chosen independently: a pack may carry one of them only.
    auto pick = [&](std::shared_ptr<platform::TextAsset> DataPack::*member) -> std::shared_ptr<platform::TextAsset> {
        // A pack with interface text but no description gives its own interface text together with
        // the default pack's description. The result is null when neither pack has the text.
        if (pack && pack->*member) return pack->*member;
        return def ? def->*member : nullptr;
    };
    LanguagesData texts;
    const auto descText = pick(&DataPack::desc);
    const auto uiText = pick(&DataPack::ui);
    // A missing text is passed as an empty string, so both Initialize calls run in either case and
    // the warnings below report the gap.
    texts.Initialize(descText ? descText->text() : std::string(), lang);
    texts.Initialize(uiText ? uiText->text() : std::string(), lang);
    if (!descText) Log::Warning("No description text for " + lang + " in the pack or the default pack");
    if (!uiText) Log::Warning("No interface text for " + lang + " in the pack or the default pack");
    return texts;
}

// Replaces an existing entry for the language. The please-wait text is looked for in the language
// itself, then in defaultLangData, then in langData["eng"]: if "jpn" has just "-", the English
// text is stored.
void LocalDataManager::PopulateLangData(const std::string& lang) {
    auto& texts = langData[lang] = BuildTexts(lang);
    std::string wait = PleaseWait(texts);
    // A language without its own please-wait text shows the English one.
    if (wait.empty())
        if (auto it = defaultLangData.find("eng"); it != defaultLangData.end()) wait = PleaseWait(it->second);
    // Skipped for "eng", whose own entry in langData has just been tested.
    if (wait.empty() && lang != "eng")
        if (auto it = langData.find("eng"); it != langData.end()) wait = PleaseWait(it->second);
    if (!wait.empty()) Prefs::SetString(kPWait, wait);
    else Log::Warning("No please-wait text for " + lang + "; \"pwait\" keeps its value");
}

void LocalDataManager::PopulateDefaultLangData() { defaultLangData["eng"] = BuildTexts("eng"); }

// The paths must be set before the routine starts, and this must run before a StartCopy without a
// list, which waits on the handle stored here.
void LocalDataManager::InitLocalData() {
    SetPaths();
    languageListCoroutine = StartRoutine(GetLocalLanguageList());
}

platform::Routine LocalDataManager::GetLocalLanguageList() {
    platform::Ref<LocalDataManager> self(this);
    const std::string builtin = Joined(sourcePath, "", "langlist.json");
    const fs::path cache = TesselKit::ContentPaths::CachedLanguageList();
    std::error_code ec;
    // The cache decides only whether a copy is made; the list itself is read from the built-in
    // file below, so a failed copy does not stop the routine. Both branches wait, hence the single
    // check of self afterwards.
    if (!fs::exists(cache, ec)) co_await CopyData(builtin, cache.string());
    else co_await platform::NextFrame();
    if (!self) co_return;

    std::string why;
    auto text = platform::ReadFile(builtin, kMaxListBytes, &why);
    if (!text) {
        Log::Error("The local language list " + builtin + " cannot be read: " + why);
        co_return;
    }
    auto list = TesselKit::FromJson<AvailableLang>(*text, &why);
    if (!list) {
        Log::Error("The local language list " + builtin + " is not a language list: " + why);
        co_return;
    }
    // Stored after the text has parsed, so a bad file leaves the previous list in place. StartCopy
    // parses this text again.
    languageList = *text;
    langlistObj = *list;
    for (std::size_t i = 0; i < langlistObj.sk_country.size(); ++i) {
        const std::string& code = langlistObj.sk_country[i];
        // A bad code costs its own entry alone; the loop goes on with the next one.
        if (!TesselKit::IsLanguageCode(code)) {
            Log::Error("The local language list names \"" + code + "\", which is not a language code");
            continue;
        }
        // A code beyond the end of the name list gets no name here, but its texts are still
        // loaded.
        if (i < langlistObj.country.size()) sk2country[code] = langlistObj.country[i];
        // Texts that are already there, such as those built from a pack, win over the built-in
        // ones.
        if (langData.count(code)) continue;
        // The texts are constructed before the entry is inserted, so a language whose data throws
        // leaves no half-made entry and the others still load.
        try {
            langData.emplace(code, LanguagesData(code, "dino"));
        } catch (const TesselKit::Tesselang::LanguagesDataError& e) {
            Log::Error(e.what());
        }
    }
    co_await platform::NextFrame();
}

platform::Routine LocalDataManager::StartCopy(std::optional<AvailableLang> data) {
    platform::Ref<LocalDataManager> self(this);
    std::error_code ec;
    // An existing folder is not an error. When the folder cannot be made, this is logged and the
    // routine carries on.
    fs::create_directories(targetPath, ec);
    if (ec) Log::Error("Cannot make the folder " + targetPath + ": " + ec.message());
    if (!data) {
        co_await languageListCoroutine;
        // An empty text means that no list has been read, and the English default is then not
        // loaded either.
        if (!self || languageList.empty()) co_return;
        std::string why;
        data = TesselKit::FromJson<AvailableLang>(languageList, &why);
        if (!data) {
            Log::Error("The local language list is not a language list: " + why);
            co_return;
        }
        co_await platform::NextFrame();
        if (!self) co_return;
    }
    co_await GetEnglishDefault();
}

// Takes its strings by value because the routine outlives the call that started it. The source
// must be a plain path, as the address prefix is added here. Failure shows in the log alone, not
// to the caller.
platform::Routine LocalDataManager::CopyData(std::string source, std::string target) {
    auto request = platform::WebRequest::Get(PathCorrection(source));
    co_await request->Send();
    if (!request->succeeded()) {
        Log::Warning("Cannot copy " + source + ": " + request->error());
        co_return;
    }
    std::string why;
    if (!platform::WriteFileAtomic(target, request->bytes(), &why)) Log::Error("Cannot write " + target + ": " + why);
}

bool LocalDataManager::SaveFile(const std::string& path, const std::string& data) {
    // Tested before the join, because joining an absolute path would replace the data folder
    // altogether.
    if (!platform::IsSafeRelativePath(path)) {
        Log::Error("SaveFile: \"" + path + "\" is not a path inside the data folder");
        return false;
    }
    const fs::path target = platform::Folders::PersistentDataPath() / path;
    std::error_code ec;
    // The error code is not looked at: if the folder is missing, the write below fails and reports
    // it.
    fs::create_directories(target.parent_path(), ec);
    std::string why;
    if (!platform::WriteFileAtomic(target, data, &why)) {
        Log::Error("SaveFile " + path + ": " + why);
        return false;
    }
    return true;
}

// The category is tested first, so 2 or more throws even for a bad identifier. "jpn" with 0 looks
// for jpn.png under iconPath, with 1 for jpn.json under languagePath.
bool LocalDataManager::IsAvailable(const std::string& identifier, int category) const {
    if (category >= 2) throw std::out_of_range("Index out of range");
    if (category < 0 || !TesselKit::IsLanguageCode(identifier)) return false;
    std::error_code ec;
    // With the error code overload, a file system error gives false instead of an exception.
    return fs::exists(category == 0 ? GetFlagSource(identifier) : GetLanguageSource(identifier), ec);
}

std::string LocalDataManager::GetFlagSource(const std::string& id) const {
    return Joined(sourcePath, iconPath, id + iconExtension);
}

std::string LocalDataManager::GetLanguageSource(const std::string& id) const {
    return Joined(sourcePath, languagePath, id + languageExtension);
}

// Targets have no sub-folder: the flag and the language file of one language lie side by side,
// told apart by their extensions.
std::string LocalDataManager::GetFlagTarget(const std::string& id) const { return Joined(targetPath, "", id + iconExtension); }

std::string LocalDataManager::GetLanguageTarget(const std::string& id) const {
    return Joined(targetPath, "", id + languageExtension);
}

// Works on static data alone, so it needs no check that the component still exists. A failed
// request or parse leaves the earlier englishDefault untouched.
platform::Routine LocalDataManager::GetEnglishDefault() {
    const std::string folder = platform::Folders::PersistentDataPath().string();
    auto request = platform::WebRequest::Get(SecureAddress(PathCorrection(folder + "/dinlangs/eng.json")));
    co_await request->Send();
    if (!request->succeeded()) {
        Log::Error(folder + "/dinlangs/eng.json;    " + request->error());
        co_return;
    }
    std::string why;
    auto file = TesselKit::FromJson<cntDinos>(request->text(), &why);
    if (!file) {
        Log::Error(folder + "/dinlangs/eng.json is not a language data file: " + why);
        co_return;
    }
    co_await platform::NextFrame();
    LanguageData english = LanguageData::From(*file, false);
    co_await platform::NextFrame();
    // Assigned in one step after the last wait, so other code sees either the old value or the
    // complete new one.
    englishDefault = std::move(english);
}

platform::Routine LocalDataManager::LoadLanguageData(std::string identifier,
                                                     std::function<void(const LanguageData&)> onSuccess) {
    const std::string folder = platform::Folders::PersistentDataPath().string();
    // Checked before the identifier becomes part of a file name.
    if (!TesselKit::IsLanguageCode(identifier)) {
        Log::Error("LoadLanguageData: \"" + identifier + "\" is not a language code");
        co_return;
    }
    auto request = platform::WebRequest::Get(SecureAddress(PathCorrection(GetLanguageSource(identifier))));
    co_await request->Send();
    if (!request->succeeded()) {
        Log::Error(folder + "/dinlangs/" + identifier + ".json;    " + request->error());
        co_return;
    }
    std::string why;
    auto file = TesselKit::FromJson<cntDinos>(request->text(), &why);
    if (!file) {
        Log::Error(GetLanguageSource(identifier) + " is not a language data file: " + why);
        co_return;
    }
    Log::Warning("load data " + request->text());
    co_await platform::NextFrame();
    LanguageData data = LanguageData::From(*file, true);
    co_await platform::NextFrame();
    // Called at most once, and not at all after a failure. The reference points to a local of this
    // routine, so a callback must copy what it wants to keep.
    if (onSuccess) onSuccess(data);
}

// With nothing stored, the new stamp is not even read. Stored "1000000001" against new
// "1000000002" gives true; equal stamps give false, because the comparison is strict.
bool LocalDataManager::IsUpdated(const std::string& identifier, const LanguageData& data) {
    const std::string stored = Prefs::GetString(PrefKeys::Update(identifier));
    if (stored.empty()) return true;
    const auto storedNumber = TesselKit::ReadStamp(stored);
    const auto newNumber = TesselKit::ReadStamp(data.update);
    if (!storedNumber || !newNumber)
        throw std::invalid_argument("Update stamps must begin with ten digits that fit a 32-bit number (stored \"" +
                                    stored + "\", new \"" + data.update + "\")");
    const bool updated = *storedNumber < *newNumber;
    Log::Info(std::to_string(*newNumber) + " " + stored.substr(0, 10) + " " + (updated ? "True" : "False"));
    return updated;
}

// The prefix is put in front without looking for an existing one, so pass a plain path, and pass
// it once.
std::string LocalDataManager::PathCorrection(const std::string& path) {
    if (kArchivePaths && path.rfind("jar", 0) == 0) return path;
    return "file:///" + path;
}
