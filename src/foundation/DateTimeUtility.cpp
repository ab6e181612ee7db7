/*
 * Turns a calendar time and a millisecond count into text by walking a pattern from left to right.
 * Each step consumes a quoted stretch, an escaped character or a run of one repeated letter, whose
 * length picks the width. The time-point overload converts to local time and splits off the
 * milliseconds before it hands over to that walk, and the current-time call goes through it.
 */
#include "foundation/DateTimeUtility.h"

#include <ctime>

namespace TesselKit {
namespace {

// The sign goes in front after padding and does not count toward the width: -5 at width 2 gives
// "-05".
std::string Padded(long long v, std::size_t width) {
    std::string s = std::to_string(v < 0 ? -v : v);
    while (s.size() < width) s.insert(s.begin(), '0');
    return (v < 0 ? "-" : "") + s;
}

std::size_t RunLength(const std::string& f, std::size_t i) {
    std::size_t n = 1;
    while (i + n < f.size() && f[i + n] == f[i]) ++n;
    return n;
}

}  // namespace

std::string DateTimeUtility::Format(const std::tm& t, int ms, const std::string& f) {
    std::string out;
    for (std::size_t i = 0; i < f.size();) {
        const char c = f[i];
        if (c == '\'' || c == '"') {
            // A quote that is never closed takes the rest of the pattern as literal text.
            const std::size_t end = f.find(c, i + 1);
            out += f.substr(i + 1, (end == std::string::npos ? f.size() : end) - i - 1);
            i = end == std::string::npos ? f.size() : end + 1;
            continue;
        }
        if (c == '\\' && i + 1 < f.size()) {
            out += f[i + 1];
            i += 2;
            continue;
        }
        const std::size_t n = RunLength(f, i);
        const int year = t.tm_year + 1900;
        // Midnight and noon both show as 12, and 13 becomes 1.
        const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
        switch (c) {
            // For 2005, "y" gives 5, "yy" gives 05 and "yyy" or longer gives 2005, padded with
            // zeros to the run length.
            case 'y': out += n == 2 ? Padded(year % 100, 2) : n == 1 ? std::to_string(year % 100) : Padded(year, n); break;
            case 'M': out += Padded(t.tm_mon + 1, n >= 2 ? 2 : 1); break;
            case 'd': out += Padded(t.tm_mday, n >= 2 ? 2 : 1); break;
            case 'H': out += Padded(t.tm_hour, n >= 2 ? 2 : 1); break;
            case 'h': out += Padded(hour12, n >= 2 ? 2 : 1); break;
            case 'm': out += Padded(t.tm_min, n >= 2 ? 2 : 1); break;
            case 's': out += Padded(t.tm_sec, n >= 2 ? 2 : 1); break;
            // Fractions are cut, not rounded: 45 ms is "045", so "f" gives 0, "ff" gives 04 and
            // "ffff" gives 0450.
            case 'f': out += Padded(ms, 3).substr(0, std::min<std::size_t>(n, 3)) + std::string(n > 3 ? n - 3 : 0, '0'); break;
            case 't': out += n >= 2 ? (t.tm_hour < 12 ? "AM" : "PM") : (t.tm_hour < 12 ? "A" : "P"); break;
            default: out.append(n, c); break;
        }
        i += n;
    }
    return out;
}

std::string DateTimeUtility::Format(std::chrono::system_clock::time_point when, const std::string& format) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    ::localtime_r(&secs, &local);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
    return Format(local, static_cast<int>(ms < 0 ? ms + 1000 : ms), format);
}

std::string DateTimeUtility::GetDateTimeAsString(const std::string& format) {
    return Format(std::chrono::system_clock::now(), format);
}

}  // namespace TesselKit
