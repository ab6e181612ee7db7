#pragma once
// One clip of a voice-over pack: the dinosaur identifier it belongs to and the clip (may be unset).
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Reflection.h"

struct AudioHashTable {
    std::string name;
    std::shared_ptr<platform::AudioClip> vo;

    static void Describe(platform::TypeInfo<AudioHashTable>& t) {
        t.Field("name", &AudioHashTable::name).Field("vo", &AudioHashTable::vo);
    }
};
