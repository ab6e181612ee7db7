#pragma once
// What a tap receives once per frame: the frame's mixed samples (the recorder listens here).
#include <functional>

namespace platform {

struct AudioBlock {
    const float* samples = nullptr;  // interleaved, `channels` values per frame
    int frames = 0;
    int channels = 2;
    int sampleRate = 48000;
    double dspTime = 0;  // output time in seconds of the block's first frame
};

// Called on the main thread during the frame's audio stage; the samples are valid only
// during the call. A tap may remove itself or others while it runs.
using AudioTap = std::function<void(const AudioBlock&)>;

}  // namespace platform
