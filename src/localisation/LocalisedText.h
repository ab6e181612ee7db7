#pragma once
// The lookups every localised label shares: the text of an item and key in the current language
// with the English fallback, the right-to-left flag, and the conversion for display.
#include <optional>
#include <string>

#include "platform/ui/TextMesh.h"
#include "platform/ui/TextTypes.h"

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

// Where the lines of a label start in the reading direction: with `rtl` a label laid out to
// start at the left edge starts at the right edge instead; centred and right-aligned labels and
// every label of a left-to-right language keep their alignment. Applying it twice changes
// nothing more, so several components may set one label.
platform::TextAnchor ReadingAlignment(platform::TextAnchor designed, bool rtl);
platform::TextAlignment ReadingAlignment(platform::TextAlignment designed, bool rtl);

}  // namespace localisation
