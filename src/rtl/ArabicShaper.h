#pragma once
// Arabic-script joining: each letter becomes its contextual presentation form, lam + alef their ligature.
#include <cstddef>
#include <cstdint>
#include <span>

#include "rtl/UnicodeProperties.h"

namespace RTLService {

class ArabicShaper {
public:
    // text, levels and classes run in parallel, in logical order. Letters join across transparent
    // characters (harakat) but only with neighbours of the same embedding level; ZWJ and tatweel cause
    // joining, ZWNJ breaks it. A lam joined to a following alef becomes one ligature, and the marks
    // between them follow it. Returns the new length; the arrays are compacted in step.
    static std::size_t Shape(std::span<char32_t> text, std::span<std::uint8_t> levels, std::span<BidiClass> classes);
};

}  // namespace RTLService
