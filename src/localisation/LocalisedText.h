#pragma once
// The lookups every localised label shares: the text of an item and key in the current language
// with the English fallback, the right-to-left flag, and the conversion for display.
#include <optional>
#include <string>

namespace localisation {

// Codes written right to left.
bool IsRtlLanguage(const std::string& code);
// Stores "isRtl" for the current "lang" (1 for a right-to-left code, else 0).
void UpdateRtlPreference();
bool IsRtl();

// A text that counts as missing: empty, "undefined" or "-".
bool IsMissing(const std::string& text);
// The current language's text of item / key, else the English one; none when English lacks it
// too (the error is in `failure`). Neither when no data is loaded for the language: nullopt
// with `failure` empty.
std::optional<std::string> Lookup(const std::string& lang, const std::string& item, const std::string& key,
                                  std::string* failure = nullptr);
// Trimmed, and converted for display when "isRtl" is 1.
std::string ForDisplay(const std::string& text);

}  // namespace localisation
