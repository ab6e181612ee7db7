/*
 * Converts voice-over modes from numbers and to and from exact, case-sensitive names.
 */
#include "content/AudioSetMode.h"

std::optional<AudioSetMode> AudioSetModeFrom(std::int64_t value) {
    // The cast itself would accept 3 and produce a mode with no name, so the range is tested
    // first; a new mode needs this limit raised.
    if (value < 0 || value > 2) return std::nullopt;
    return static_cast<AudioSetMode>(value);
}

std::optional<AudioSetMode> AudioSetModeFrom(std::string_view name) {
    for (AudioSetMode m : {AudioSetMode::PreSchool, AudioSetMode::ThirdGrade, AudioSetMode::SixthGrade})
        if (ToString(m) == name) return m;
    return std::nullopt;
}

std::string_view ToString(AudioSetMode mode) {
    switch (mode) {
        case AudioSetMode::PreSchool: return "PreSchool";
        case AudioSetMode::ThirdGrade: return "ThirdGrade";
        case AudioSetMode::SixthGrade: return "SixthGrade";
    }
    return "";
}
