#pragma once
// Locale-independent number formatting shared by the math types' ToString.
#include <string>

namespace platform::detail {

// Fixed notation with `decimals` places, rounding the shortest decimal form of the value half away from
// zero; a value that rounds to zero prints without a sign.
std::string FormatFixed(float value, int decimals);

}  // namespace platform::detail
