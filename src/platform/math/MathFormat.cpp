#include "platform/math/MathFormat.h"

#include <array>
#include <charconv>
#include <cmath>

namespace platform::detail {

std::string FormatFixed(float value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (decimals < 0) decimals = 0;

    // Round the shortest decimal form of the float, halves away from zero: 0.005f prints as "0.01"
    // although its binary value lies a hair below 0.005.
    std::array<char, 128> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                      std::chars_format::fixed);
    if (error != std::errc()) return "NaN";
    std::string text(buffer.data(), end);
    std::size_t point = text.find('.');
    std::string whole = point == std::string::npos ? text : text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    fraction.resize(static_cast<std::size_t>(decimals) + 1, '0');
    bool roundUp = fraction[static_cast<std::size_t>(decimals)] >= '5';
    std::string digits = whole + fraction.substr(0, static_cast<std::size_t>(decimals));
    if (roundUp) {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) digits.insert(digits.begin(), '1');
        else ++digits[i - 1];
    }
    std::size_t wholeLength = digits.size() - static_cast<std::size_t>(decimals);
    std::string result = digits.substr(0, wholeLength);
    if (decimals > 0) result += "." + digits.substr(wholeLength);
    // A value that rounds to zero prints without a sign ("-0.00" reads as a bug in logs).
    bool isZero = digits.find_first_not_of('0') == std::string::npos;
    if (value < 0 && !isZero) result.insert(result.begin(), '-');
    return result;
}

}  // namespace platform::detail
