/*
 * Finds a text for an item and key, falling back to English, and prepares it for display. Whether
 * text runs right to left is held in the "isRtl" preference, which UpdateRtlPreference derives
 * from "lang"; ForDisplay reads that stored value and not the language, so it has to be refreshed
 * whenever "lang" changes.
 */
#include "localisation/LocalisedText.h"

#include "content/LocalDataManager.h"
#include "foundation/PrefKeys.h"
#include "platform/prefs/Prefs.h"
#include "rtl/RTL.h"

namespace localisation {
namespace keys = TesselKit::PrefKeys;
using RTLService::RTL;
namespace {

std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    const auto b = s.find_first_not_of(ws);
    // Text of nothing but whitespace ends here; substr would throw on npos as a start.
    if (b == std::string::npos) return {};
    // For "  ab " the first kept index is 2 and the last is 3, so the length is 3 - 2 + 1 = 2.
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// The text when the language has the item and the key, else nullopt.
std::optional<std::string> Find(const LocalDataManager::LanguagesData& data, const std::string& item, const std::string& key) {
    for (const std::string& name : data.itemNames()) {
        if (name != item) continue;
        const LocalDataManager::LanguagesData::Item* texts = data.getItem(item);
        if (!texts) return std::nullopt;
        auto it = texts->find(key);
        if (it == texts->end()) return std::nullopt;
        return it->second;
    }
    return std::nullopt;
}

}  // namespace

bool IsRtlLanguage(const std::string& code) { return code == "ara" || code == "per" || code == "heb"; }

void UpdateRtlPreference() {
    platform::Prefs::SetInt(keys::kIsRtl, IsRtlLanguage(platform::Prefs::GetString(keys::kLang)) ? 1 : 0);
}

bool IsRtl() { return platform::Prefs::GetInt(keys::kIsRtl, 0) == 1; }

bool IsMissing(const std::string& text) { return text.empty() || text == "undefined" || text == "-"; }

std::optional<std::string> Lookup(const std::string& lang, const std::string& item, const std::string& key,
                                  std::string* failure) {
    // Clears a message left by an earlier call, so that a filled string always belongs to this
    // lookup.
    if (failure) failure->clear();
    auto current = LocalDataManager::langData.find(lang);
    if (current == LocalDataManager::langData.end()) return std::nullopt;
    // A placeholder such as "-" in the current language counts as no text and leads on to English.
    if (auto text = Find(current->second, item, key); text && !IsMissing(*text)) return text;
    auto english = LocalDataManager::langData.find("eng");
    if (english == LocalDataManager::langData.end()) {
        if (failure) *failure = "no English texts loaded for " + item + "/" + key;
        // The caller gets a text to show and, through failure, the reason for it.
        return std::string("-");
    }
    return english->second.getText(item, key);
}

std::string ForDisplay(const std::string& text) {
    // Trimming comes before the conversion, which may reorder the characters.
    const std::string trimmed = Trim(text);
    return IsRtl() ? RTL::Convert(trimmed, RTL::NumberFormat::Context, false) : trimmed;
}

platform::TextAnchor ReadingAlignment(platform::TextAnchor designed, bool rtl) {
    using A = platform::TextAnchor;
    // Only the left-hand values are changed: UpperLeft becomes UpperRight, and a second call finds
    // UpperRight and leaves it.
    if (!rtl) return designed;
    switch (designed) {
    case A::UpperLeft: return A::UpperRight;
    case A::MiddleLeft: return A::MiddleRight;
    case A::LowerLeft: return A::LowerRight;
    default: return designed;
    }
}

platform::TextAlignment ReadingAlignment(platform::TextAlignment designed, bool rtl) {
    return rtl && designed == platform::TextAlignment::Left ? platform::TextAlignment::Right : designed;
}

}  // namespace localisation
