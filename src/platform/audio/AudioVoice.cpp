/*
 * Mixes one playing clip into a stereo block, resampling by linear interpolation. MixVoice first
 * spends the start delay, then steps through the clip and has AddFrame add to the output. Delay
 * and read position carry over in the voice from block to block, so calls must follow output
 * order.
 */
#include "platform/audio/AudioVoice.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Frames i in [0, m) whose read position p + i·step lies before the clip's end. Computed
// from the same products the render loop uses, so advancing and rendering agree exactly.
int FramesBeforeEnd(double p, double step, double end, int m) {
    // MixVoice has already ruled out m <= 0 and step <= 0, so the last frame decides whether the
    // whole block fits.
    if (p + (m - 1) * step < end) return m;
    // With p 0, step 1.5, end 10 and m 8 the estimate is ceil(6.67) = 7: frame 6 reads at 9, frame
    // 7 would read at 10.5. The two loops then correct a division that rounded the other way.
    int k = static_cast<int>(std::clamp(std::ceil((end - p) / step), 0.0, static_cast<double>(m)));
    while (k > 0 && p + (k - 1) * step >= end) --k;
    while (k < m && p + k * step < end) ++k;
    return k;
}

void AddFrame(const AudioClip& clip, double x, bool loop, float gain, float* out) {
    const int channels = clip.channels();
    const std::int64_t last = clip.samples() - 1;
    const auto index = std::clamp<std::int64_t>(static_cast<std::int64_t>(x), 0, last);
    const float frac = std::clamp(static_cast<float>(x - static_cast<double>(index)), 0.f, 1.f);
    // After the last frame a loop blends towards frame 0, while a one-shot holds its last value.
    const std::int64_t next = index < last ? index + 1 : (loop ? 0 : index);
    const float* a = clip.data().data() + index * channels;
    const float* b = clip.data().data() + next * channels;
    const float left = a[0] + (b[0] - a[0]) * frac;
    const float right = channels > 1 ? a[1] + (b[1] - a[1]) * frac : left;
    out[0] += left * gain;
    out[1] += right * gain;
}

}  // namespace

bool MixVoice(AudioVoice& voice, float* out, int frames, double step, float gain, bool loop) {
    if (!voice.clip || voice.clip->samples() <= 0) return true;
    int start = 0;
    if (voice.delayFrames > 0) {
        const auto wait = static_cast<int>(std::min<std::int64_t>(voice.delayFrames, frames));
        voice.delayFrames -= wait;
        start = wait;
    }
    const int m = frames - start;
    if (m <= 0 || step <= 0) return false;  // pitch 0 holds the voice where it is
    const AudioClip& clip = *voice.clip;
    const double end = clip.samples();
    double p = voice.position;
    float* dst = out ? out + static_cast<std::ptrdiff_t>(start) * 2 : nullptr;

    if (!loop) {
        if (p >= end) return true;
        if (dst) {
            const int count = FramesBeforeEnd(p, step, end, m);
            for (int i = 0; i < count; ++i) AddFrame(clip, p + i * step, false, gain, dst + 2 * i);
        }
        voice.position = p + m * step;
        return voice.position >= end;
    }
    if (dst) {
        for (int i = 0; i < m; ++i) {
            double x = p + i * step;
            if (x >= end) {
                // Drops whole clip lengths at once, since one step may exceed a short clip;
                // voice.position stays untouched for the advance below.
                p -= std::floor(x / end) * end;
                x = p + i * step;
                if (x >= end) x -= end;  // rounding
            }
            AddFrame(clip, x, true, gain, dst + 2 * i);
        }
    }
    voice.position = std::fmod(voice.position + m * step, end);
    if (voice.position < 0) voice.position = 0;
    return false;
}

}  // namespace platform
