#pragma once
// Turns Persian, Arabic and Hebrew text in logical order into a string that reads correctly when a
// label draws it left to right, one glyph per character, without shaping or reordering of its own.
#include <functional>
#include <string>
#include <string_view>

namespace RTLService {

class RTL {
public:
    // Digit shapes wanted in the result.
    enum class NumberFormat {
        Arabic = 0,   // U+0660..U+0669
        Farsi = 1,    // U+06F0..U+06F9
        English = 2,  // ASCII 0..9
        // Digits follow the surrounding script: each run of digits takes the script of the nearest
        // letter before it in the text (after it, when no letter comes before). After an Arabic-script
        // letter that is Farsi digits when the text has a letter or digit found in Persian or Urdu but
        // not in Arabic (پ چ ژ ک گ ی and the like, or ۰..۹), Arabic digits otherwise; after any other
        // letter (Latin, Hebrew, ...) English digits. Text without letters keeps its digits.
        Context = 3,
    };

    // Width in pixels of a string as the receiving label would draw it.
    using Measure = std::function<float(std::string_view utf8)>;

    // Converts the text line by line (line breaks are kept as they are): Arabic-script letters in their
    // joined forms, each line in visual order by the Unicode Bidirectional Algorithm with the paragraph
    // direction given by isLTRContext (false: right to left), mirrored brackets, digits by numberFormat.
    // No character is lost; bytes that are not UTF-8 come out as U+FFFD.
    static std::string Convert(std::string_view originalText, NumberFormat numberFormat = NumberFormat::Context,
                               bool isLTRContext = false);

    // Breaks each line of the text into lines whose converted form measures at most elementWidth
    // (at spaces; a word wider than that between characters, at least one character a line), converts
    // them as Convert does and joins them with "\n". The space at a break stays at the end of its line,
    // not counted in the width. An empty measure means no breaking.
    static std::string ConvertWordWrap(std::string_view originalText, float elementWidth, const Measure& measure,
                                       NumberFormat numberFormat = NumberFormat::Context, bool isLTRContext = false);

    // Strong right-to-left character (Bidi_Class R or AL): Hebrew, Arabic, Syriac, Thaana, ...
    static bool IsRTL(char32_t c);
    // Arabic-Indic digit, U+0660..U+0669 or U+06F0..U+06F9.
    static bool IsRTLNumber(char32_t c);
    // Strong left-to-right character (Bidi_Class L).
    static bool IsLTR(char32_t c);
    // ASCII digit.
    static bool IsLTRNumber(char32_t c);
    static bool IsNumber(char32_t c);
};

}  // namespace RTLService
