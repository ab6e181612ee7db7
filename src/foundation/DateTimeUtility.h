#pragma once
// Date-time stamps in the framework's patterns ("yyyyMMddHHmmss", "yyyy-MM-dd-HHmmss").
#include <chrono>
#include <string>

namespace TesselKit {

class DateTimeUtility {
public:
    // The current local date and time in `format`.
    static std::string GetDateTimeAsString(const std::string& format);

    // Pattern letters: yyyy (year), yy, MM / M (month), dd / d (day), HH / H (hour 00-23),
    // hh / h (hour 1-12), mm / m (minute), ss / s (second), fff / ff / f (fractions), tt (AM/PM).
    // Text in single or double quotes, and a character after a backslash, is copied as it is;
    // every other character is copied too.
    static std::string Format(const std::tm& local, int milliseconds, const std::string& format);
    static std::string Format(std::chrono::system_clock::time_point when, const std::string& format);
};

}  // namespace TesselKit
