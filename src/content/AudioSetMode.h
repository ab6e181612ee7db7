#pragma once
// The voice-over sets a data pack can offer, aimed at different ages; the "vo_mode" preference
// holds one of these numbers.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/FieldTraits.h"

enum class AudioSetMode : std::int32_t { PreSchool = 0, ThirdGrade = 1, SixthGrade = 2 };

// The mode of a number or a name ("ThirdGrade"); nullopt for anything else.
std::optional<AudioSetMode> AudioSetModeFrom(std::int64_t value);
std::optional<AudioSetMode> AudioSetModeFrom(std::string_view name);
std::string_view ToString(AudioSetMode mode);

namespace platform {

// Scene and template files give a mode as its number or its name; a value outside the three
// modes is a bad file, not a fourth mode.
template <>
struct FieldTraits<AudioSetMode> {
    static nlohmann::json Save(AudioSetMode v, SaveContext&) { return static_cast<std::int32_t>(v); }
    static void Load(const nlohmann::json& j, AudioSetMode& v, LoadContext&) {
        std::optional<AudioSetMode> mode;
        if (j.is_number_integer()) mode = AudioSetModeFrom(j.get<std::int64_t>());
        else if (j.is_string()) mode = AudioSetModeFrom(j.get<std::string>());
        if (!mode) ThrowFieldError("a voice-over mode (0 PreSchool, 1 ThirdGrade, 2 SixthGrade)", j);
        v = *mode;
    }
};

}  // namespace platform
