#include "rtl/LineConverter.h"

#include "platform/core/Utf8.h"
#include "rtl/ArabicShaper.h"

namespace RTLService {
namespace {

using BC = BidiClass;

int DigitValue(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    if (c >= 0x0660 && c <= 0x0669) return static_cast<int>(c - 0x0660);
    if (c >= 0x06F0 && c <= 0x06F9) return static_cast<int>(c - 0x06F0);
    return -1;
}

char32_t ZeroOf(DigitScript script) {
    switch (script) {
        case DigitScript::Arabic: return 0x0660;
        case DigitScript::Farsi: return 0x06F0;
        default: return U'0';
    }
}

// Letters (and digits) that Persian or Urdu use and Arabic does not: peh, tcheh, jeh, keheh, gaf,
// farsi yeh; tteh, ddal, rreh, noon ghunna, heh doachashmee, heh goal, yeh barree; ۰..۹.
bool IsPersianOrUrdu(char32_t c) {
    if (c < 0x0679 || c > 0x06F9) return false;
    switch (c) {
        case 0x067E: case 0x0686: case 0x0698: case 0x06A9: case 0x06AF: case 0x06CC:
        case 0x0679: case 0x0688: case 0x0691: case 0x06BA: case 0x06BE: case 0x06C1: case 0x06D2:
            return true;
        default:
            return c >= 0x06F0;
    }
}

bool IsArabicScript(char32_t c) {
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x0870 && c <= 0x08FF) ||
           (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// The digit script a letter calls for, or None for a character that is not a letter.
DigitScript LetterScript(char32_t c, BC cls, bool persianText) {
    if (cls == BC::L || cls == BC::R) return DigitScript::English;
    if (cls != BC::AL) return DigitScript::None;
    if (!IsArabicScript(c)) return DigitScript::English;
    return persianText ? DigitScript::Farsi : DigitScript::Arabic;
}

}  // namespace

bool LineConverter::IsLineBreak(char32_t c) {
    return c == U'\n' || c == U'\r' || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

DigitScript LineConverter::PrepareText(std::span<const char32_t> text, ConvertOptions& options) {
    options.persianText = false;
    std::size_t firstLetter = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (IsPersianOrUrdu(c)) options.persianText = true;
        if (firstLetter == text.size() && LetterScript(c, GetBidiClass(c), false) != DigitScript::None) firstLetter = i;
    }
    if (firstLetter == text.size()) return DigitScript::None;
    return LetterScript(text[firstLetter], GetBidiClass(text[firstLetter]), options.persianText);
}

DigitScript LineConverter::Convert(std::span<const char32_t> line, const ConvertOptions& options, DigitScript before,
                                   std::string& out) {
    const std::size_t n = line.size();
    text_.assign(line.begin(), line.end());
    classes_.resize(n);
    bool rightToLeft = false;
    bool arabic = false;
    for (std::size_t i = 0; i < n; ++i) {
        const BC c = GetBidiClass(text_[i]);
        classes_[i] = c;
        rightToLeft |= c == BC::R || c == BC::AL || c == BC::AN || c == BC::RLE || c == BC::RLO || c == BC::RLI;
        arabic |= c == BC::AL;
    }
    // Digits are substituted after their classes are taken, so that the digit shapes never change the layout.
    const DigitScript after = ShapeDigits(options, before);

    if (options.isLTRContext && !rightToLeft) {
        // Nothing can reach an odd level: the line stays as it is.
        for (const char32_t c : text_) platform::AppendUtf8(c, out);
        return after;
    }

    bidi_.Resolve(classes_, text_,
                  options.isLTRContext ? ParagraphDirection::LeftToRight : ParagraphDirection::RightToLeft);
    const auto levels = bidi_.Levels();
    levels_.assign(levels.begin(), levels.end());

    std::size_t length = n;
    if (arabic) length = ArabicShaper::Shape(text_, levels_, classes_);

    // L4: mirrored glyphs in right-to-left runs.
    for (std::size_t i = 0; i < length; ++i) {
        if ((levels_[i] & 1) && IsBidiMirrored(text_[i])) text_[i] = MirrorOf(text_[i]);
    }
    ReorderLine(std::span<const std::uint8_t>(levels_.data(), length), order_);
    AppendVisual(length, out);
    return after;
}

DigitScript LineConverter::ShapeDigits(const ConvertOptions& options, DigitScript before) {
    DigitScript fixed = DigitScript::None;
    switch (options.numberFormat) {
        case RTL::NumberFormat::Arabic: fixed = DigitScript::Arabic; break;
        case RTL::NumberFormat::Farsi: fixed = DigitScript::Farsi; break;
        case RTL::NumberFormat::English: fixed = DigitScript::English; break;
        case RTL::NumberFormat::Context: break;
    }
    DigitScript script = before;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        const char32_t c = text_[i];
        const int digit = DigitValue(c);
        if (digit >= 0) {
            const DigitScript target = fixed != DigitScript::None ? fixed : script;
            if (target != DigitScript::None) text_[i] = ZeroOf(target) + static_cast<char32_t>(digit);
            continue;
        }
        const DigitScript letter = LetterScript(c, classes_[i], options.persianText);
        if (letter != DigitScript::None) script = letter;
    }
    return script;
}

// Writes the line in visual order. L3: in right-to-left runs the reversal put combining marks before
// their base; they are put back after it, because the label draws a mark over the glyph before it.
void LineConverter::AppendVisual(std::size_t length, std::string& out) {
    for (std::size_t k = 0; k < length;) {
        const std::uint32_t i = order_[k];
        if (!(levels_[i] & 1) || classes_[i] != BC::NSM) {
            platform::AppendUtf8(text_[i], out);
            ++k;
            continue;
        }
        // Joiners and embedding controls among the marks travel with them.
        std::size_t j = k;
        while (j < length && levels_[order_[j]] == levels_[i] &&
               (classes_[order_[j]] == BC::NSM || BidiResolver::IsRemovedByX9(classes_[order_[j]]))) {
            ++j;
        }
        std::size_t end = j;
        if (j < length && levels_[order_[j]] == levels_[i]) {
            platform::AppendUtf8(text_[order_[j]], out);
            end = j + 1;
        }
        for (std::size_t x = j; x-- > k;) platform::AppendUtf8(text_[order_[x]], out);
        k = end;
    }
}

}  // namespace RTLService
