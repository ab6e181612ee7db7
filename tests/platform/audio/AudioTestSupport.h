#pragma once
// Clips made in code and measures of mixed blocks, shared by the audio tests.
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioTap.h"

namespace audiotest {

// A mono clip whose sample i is f(i).
inline std::shared_ptr<platform::AudioClip> MonoClip(const std::string& name, int samples, int frequency,
                                                     const std::function<float(int)>& f) {
    auto clip = platform::AudioClip::Create(name, samples, 1, frequency);
    std::vector<float> values(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) values[static_cast<std::size_t>(i)] = f(i);
    clip->SetData(values, 0);
    return clip;
}

inline std::shared_ptr<platform::AudioClip> Constant(int samples, int frequency, float value) {
    return MonoClip("constant", samples, frequency, [value](int) { return value; });
}

inline std::shared_ptr<platform::AudioClip> Sine(double hz, double seconds, int frequency, float amplitude = 1.f) {
    const int n = static_cast<int>(std::lround(seconds * frequency));
    return MonoClip("sine", n, frequency, [=](int i) {
        return amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / frequency));
    });
}

// Every block a tap received, kept in order.
struct TapLog {
    std::vector<float> samples;  // all blocks joined, interleaved stereo
    std::vector<int> frames;     // frames per block
    std::vector<double> times;   // dspTime per block
    platform::AudioTap Tap() {
        return [this](const platform::AudioBlock& b) {
            samples.insert(samples.end(), b.samples, b.samples + static_cast<std::size_t>(b.frames) * b.channels);
            frames.push_back(b.frames);
            times.push_back(b.dspTime);
        };
    }
    void Clear() { samples.clear(), frames.clear(), times.clear(); }
    // Root mean square of one channel over frames [from, to).
    double Rms(int channel, std::size_t from, std::size_t to) const {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i) sum += double(samples[i * 2 + channel]) * samples[i * 2 + channel];
        return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
    }
    std::size_t Frames() const { return samples.size() / 2; }
    // Frames with any sound on either channel.
    std::size_t AudibleFrames() const {
        std::size_t n = 0;
        for (std::size_t i = 0; i < Frames(); ++i)
            if (samples[2 * i] != 0.f || samples[2 * i + 1] != 0.f) ++n;
        return n;
    }
};

}  // namespace audiotest
