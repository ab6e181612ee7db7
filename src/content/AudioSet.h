#pragma once
// One voice-over mode of a data pack: the templates of its title pack (spoken names) and its
// description pack (spoken descriptions). Either may be unset.
#include <map>
#include <memory>
#include <string>

#include "content/AudioSetMode.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneFile.h"

struct AudioSet {
    AudioSetMode audioSetId = AudioSetMode::ThirdGrade;
    std::shared_ptr<platform::Template> titleVOPack;
    std::shared_ptr<platform::Template> descVOPack;

    static void Describe(platform::TypeInfo<AudioSet>& t) {
        t.Field("audioSetId", &AudioSet::audioSetId)
            .Field("titleVOPack", &AudioSet::titleVOPack)
            .Field("descVOPack", &AudioSet::descVOPack);
    }
};

namespace platform {

// A pack's sets by mode, written as {"1": {...}} (the mode's number as the key).
template <>
struct FieldTraits<std::map<AudioSetMode, AudioSet>> {
    static nlohmann::json Save(const std::map<AudioSetMode, AudioSet>& v, SaveContext& ctx) {
        nlohmann::json o = nlohmann::json::object();
        for (const auto& [mode, set] : v)
            o[std::to_string(static_cast<int>(mode))] = FieldTraits<AudioSet>::Save(set, ctx);
        return o;
    }
    static void Load(const nlohmann::json& j, std::map<AudioSetMode, AudioSet>& v, LoadContext& ctx) {
        if (!j.is_object()) ThrowFieldError("an object of voice-over modes", j);
        std::map<AudioSetMode, AudioSet> out;
        for (auto it = j.begin(); it != j.end(); ++it) {
            FieldScope scope(ctx, it.key());
            std::optional<AudioSetMode> mode = AudioSetModeFrom(it.key());
            if (!mode && it.key().size() == 1 && it.key()[0] >= '0' && it.key()[0] <= '9')
                mode = AudioSetModeFrom(static_cast<std::int64_t>(it.key()[0] - '0'));
            if (!mode) throw FieldError("\"" + it.key() + "\" is not a voice-over mode");
            FieldTraits<AudioSet>::Load(it.value(), out[*mode], ctx);
        }
        v = std::move(out);
    }
};

}  // namespace platform
