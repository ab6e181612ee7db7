#pragma once
// One sound being played from a clip: where it is and how long it waits before it starts.
#include <cstdint>
#include <memory>

#include "platform/audio/AudioClip.h"

namespace platform {

struct AudioVoice {
    std::shared_ptr<AudioClip> clip;
    double position = 0;            // in clip frames; fractional while resampling
    std::int64_t delayFrames = 0;   // output frames of silence before it starts
    float volumeScale = 1;          // one-shots: their own scale
};

// Adds `frames` output frames of the voice, stereo interleaved and scaled by `gain`, into
// `out` (or only advances it when `out` is null; both end on the same frame). `step` is clip
// frames per output frame (clip rate × pitch ÷ output rate). Clips are read with linear
// interpolation; mono clips go to both sides, further channels past two are left out.
// Returns true when a non-looping voice has passed its clip's end.
bool MixVoice(AudioVoice& voice, float* out, int frames, double step, float gain, bool loop);

}  // namespace platform
