#pragma once
// The three sources of the index-based player; a value indexes AudioManager::sources.
#include <cstdint>

namespace TesselKit::SeriesVivo {

enum class AudioFileType : std::int32_t { BGM = 0, SFX = 1, VOICE = 2 };

}  // namespace TesselKit::SeriesVivo
