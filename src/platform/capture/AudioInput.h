#pragma once
// Feeds a recorder with sound: everything the listener hears (the mixer's output), or one audio
// source (muted if asked: recorded, not heard). Blocks are stamped with the recording clock when
// they are mixed; a channel count other than the recording's is mixed down or spread.
#include <memory>
#include <vector>

#include "platform/core/Ref.h"

namespace platform {

class AudioSource;
class Mp4Recorder;
class RecordingClock;
struct AudioBlock;

class AudioInput {
public:
    // The whole mix of the current engine's mixer.
    AudioInput(std::shared_ptr<Mp4Recorder> recorder, std::shared_ptr<RecordingClock> clock);
    // One source; with `mute` its sound goes only into the recording.
    AudioInput(std::shared_ptr<Mp4Recorder> recorder, std::shared_ptr<RecordingClock> clock, AudioSource& source,
               bool mute);
    ~AudioInput();
    AudioInput(const AudioInput&) = delete;
    AudioInput& operator=(const AudioInput&) = delete;

    void Dispose();
    // One mixed block (the taps call it).
    void OnBlock(const AudioBlock& block);
    long blocksRecorded() const { return blocks_; }

private:
    std::shared_ptr<Mp4Recorder> recorder_;
    std::shared_ptr<RecordingClock> clock_;
    Ref<AudioSource> source_;
    int tap_ = 0;
    bool mixerTap_ = false;
    bool warned_ = false;
    std::vector<float> converted_;
    long blocks_ = 0;
};

}  // namespace platform
