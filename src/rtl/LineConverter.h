#pragma once
// Converts one line of decoded text into its drawn form: bidi levels, shaping, mirroring, digits, order.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "rtl/Bidi.h"
#include "rtl/RTL.h"

namespace RTLService {

// The digits a letter calls for under NumberFormat::Context.
enum class DigitScript : std::uint8_t { None, English, Arabic, Farsi };

struct ConvertOptions {
    RTL::NumberFormat numberFormat = RTL::NumberFormat::Context;
    bool isLTRContext = false;
    bool persianText = false;  // the text has letters or digits of Persian or Urdu (for Context)
};

class LineConverter {
public:
    static bool IsLineBreak(char32_t c);

    // Scans a whole text once: sets options.persianText and returns the script of its first letter.
    static DigitScript PrepareText(std::span<const char32_t> text, ConvertOptions& options);

    // Appends the drawn form of one line (no line breaks inside) to out. `before` is the digit script
    // of the last letter before the line; returns that of the last letter up to the line's end.
    DigitScript Convert(std::span<const char32_t> line, const ConvertOptions& options, DigitScript before,
                        std::string& out);

private:
    DigitScript ShapeDigits(const ConvertOptions& options, DigitScript before);
    void AppendVisual(std::size_t length, std::string& out);

    std::vector<char32_t> text_;
    std::vector<BidiClass> classes_;
    std::vector<std::uint8_t> levels_;
    std::vector<std::uint32_t> order_;
    BidiResolver bidi_;
};

}  // namespace RTLService
