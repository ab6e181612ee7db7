#pragma once
// String helpers of the framework.
#include <string>

namespace TesselKit {

class StringUtility {
public:
    // `s` with its first character (a UTF-8 code point) in upper case, the rest unchanged.
    // Throws std::invalid_argument("There is no first letter") for an empty string.
    static std::string FirstLetterToUpperCase(const std::string& s);
};

}  // namespace TesselKit
