/*
 * Passes mixed sound blocks to a recorder, taken from a tap on either the mixer or one source.
 * Both constructors lead to OnBlock, which checks the sample rate, fits the channel count and
 * commits the block with the recording clock's time. Dispose removes the tap from wherever it was
 * added and lets go of the recorder.
 */
#include "platform/capture/AudioInput.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTap.h"
#include "platform/capture/Mp4Recorder.h"
#include "platform/capture/RecordingClock.h"
#include "platform/log/Log.h"

#include <algorithm>

namespace platform {

AudioInput::AudioInput(std::shared_ptr<Mp4Recorder> recorder, std::shared_ptr<RecordingClock> clock)
    : recorder_(std::move(recorder)), clock_(std::move(clock)), mixerTap_(true) {
    // The callback holds a bare this, so the tap must be gone before the object is; the destructor
    // sees to that through Dispose.
    tap_ = AudioSystem::Get().AddTap([this](const AudioBlock& b) { OnBlock(b); });
}

AudioInput::AudioInput(std::shared_ptr<Mp4Recorder> recorder, std::shared_ptr<RecordingClock> clock,
                       AudioSource& source, bool mute)
    : recorder_(std::move(recorder)), clock_(std::move(clock)), source_(&source) {
    tap_ = source.AddTap([this](const AudioBlock& b) { OnBlock(b); }, mute);
}

AudioInput::~AudioInput() { Dispose(); }

void AudioInput::Dispose() {
    if (tap_) {
        if (mixerTap_) {
            // Find rather than Get, so that tearing down does not create a mixer just to remove a
            // tap from it.
            if (AudioSystem* mixer = AudioSystem::Find()) mixer->RemoveTap(tap_);
        } else if (AudioSource* s = source_.get()) {
            s->RemoveTap(tap_);
        }
    }
    // Zero marks the tap as removed, which makes a second Dispose harmless.
    tap_ = 0;
    recorder_.reset();
}

void AudioInput::OnBlock(const AudioBlock& block) {
    if (!recorder_ || !block.samples || block.frames <= 0 || block.channels <= 0) return;
    const int want = recorder_->settings().channelCount;
    if (want <= 0) return;
    // Sound is not resampled here: a block at another rate is left out, and the warning is given
    // once per input.
    if (block.sampleRate != recorder_->settings().sampleRate) {
        if (!warned_)
            Log::Warning("Recording sound at " + std::to_string(block.sampleRate) + " Hz into a " +
                         std::to_string(recorder_->settings().sampleRate) + " Hz track is not possible; sound left out");
        warned_ = true;
        return;
    }
    const float* samples = block.samples;
    if (block.channels != want) {
        converted_.assign(static_cast<std::size_t>(block.frames) * want, 0.f);
        for (int i = 0; i < block.frames; ++i) {
            const float* in = block.samples + static_cast<std::size_t>(i) * block.channels;
            float* out = converted_.data() + static_cast<std::size_t>(i) * want;
            if (want == 1) {
                float sum = 0;
                for (int c = 0; c < block.channels; ++c) sum += in[c];
                // The average keeps the mix in range: 0.2 and 0.6 become 0.4.
                out[0] = sum / static_cast<float>(block.channels);
            } else {
                // Extra output channels repeat the block's last one, so stereo into four gives
                // left, right, right, right; surplus input channels are dropped.
                for (int c = 0; c < want; ++c) out[c] = in[std::min(c, block.channels - 1)];
            }
        }
        samples = converted_.data();
    }
    recorder_->CommitSamples(samples, block.frames, clock_->Timestamp());
    ++blocks_;
}

}  // namespace platform
