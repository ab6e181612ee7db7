// The device of windowed runs: SDL2 audio. Each frame's block is queued for playback (the
// queue is kept short so the sound follows the picture); microphones are read from SDL's
// capture queue, so no audio thread of ours touches engine state.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace platform {
namespace {

// Keeps SDL's audio subsystem up while a device or a microphone uses it.
class SdlAudioInit {
public:
    static std::shared_ptr<SdlAudioInit> Acquire(std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return nullptr;
        }
        return std::shared_ptr<SdlAudioInit>(new SdlAudioInit());
    }
    ~SdlAudioInit() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

private:
    SdlAudioInit() = default;
};

class SdlCaptureStream final : public CaptureStream {
public:
    SdlCaptureStream(std::shared_ptr<SdlAudioInit> init, SDL_AudioDeviceID id) : init_(std::move(init)), id_(id) {}
    ~SdlCaptureStream() override { SDL_CloseAudioDevice(id_); }
    int Read(float* out, int maxFrames) override {
        if (maxFrames <= 0) return 0;
        const Uint32 got = SDL_DequeueAudio(id_, out, static_cast<Uint32>(maxFrames) * sizeof(float));
        return static_cast<int>(got / sizeof(float));
    }

private:
    std::shared_ptr<SdlAudioInit> init_;
    SDL_AudioDeviceID id_;
};

class SdlAudioDevice final : public AudioDevice {
public:
    SdlAudioDevice(std::shared_ptr<SdlAudioInit> init, SDL_AudioDeviceID id, int sampleRate, std::string name)
        : init_(std::move(init)), id_(id), sampleRate_(sampleRate), name_(std::move(name)) {
        SDL_PauseAudioDevice(id_, 0);
    }
    ~SdlAudioDevice() override { SDL_CloseAudioDevice(id_); }

    const std::string& name() const override { return name_; }

    void Submit(const float* samples, int frames) override {
        if (frames <= 0) return;
        const double bytesPerSecond = static_cast<double>(sampleRate_) * 2 * sizeof(float);
        const Uint32 queued = SDL_GetQueuedAudioSize(id_);
        // Frames arrive in uneven steps; a little silence in front of an empty queue keeps
        // the device from running dry between them, and a full queue drops a block rather
        // than letting the delay grow.
        if (queued == 0) {
            std::vector<float> lead(static_cast<std::size_t>(sampleRate_ * kLeadSeconds) * 2, 0.f);
            SDL_QueueAudio(id_, lead.data(), static_cast<Uint32>(lead.size() * sizeof(float)));
        } else if (queued > bytesPerSecond * kMaxQueuedSeconds) {
            return;
        }
        scratch_.resize(static_cast<std::size_t>(frames) * 2);
        for (std::size_t i = 0; i < scratch_.size(); ++i) scratch_[i] = std::clamp(samples[i], -1.f, 1.f);
        SDL_QueueAudio(id_, scratch_.data(), static_cast<Uint32>(scratch_.size() * sizeof(float)));
    }

    std::vector<std::string> CaptureDevices() override {
        std::vector<std::string> names;
        const int n = SDL_GetNumAudioDevices(1);
        for (int i = 0; i < n; ++i)
            if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
        return names;
    }

    std::unique_ptr<CaptureStream> OpenCapture(const std::string& device, int frequency, std::string& error) override {
        SDL_AudioSpec want{};
        want.freq = frequency;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = 1024;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to exactly what we asked for.
        const SDL_AudioDeviceID id =
            SDL_OpenAudioDevice(device.empty() ? nullptr : device.c_str(), 1, &want, &have, 0);
        if (id == 0) {
            error = SDL_GetError();
            return nullptr;
        }
        SDL_PauseAudioDevice(id, 0);
        return std::make_unique<SdlCaptureStream>(init_, id);
    }

private:
    static constexpr double kLeadSeconds = 0.03;
    static constexpr double kMaxQueuedSeconds = 0.25;
    std::shared_ptr<SdlAudioInit> init_;
    SDL_AudioDeviceID id_;
    int sampleRate_;
    std::string name_;
    std::vector<float> scratch_;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenSdlAudioDevice(int sampleRate, std::string& error) {
    auto init = SdlAudioInit::Acquire(error);
    if (!init) return nullptr;
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        error = SDL_GetError();
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::make_unique<SdlAudioDevice>(std::move(init), id, sampleRate,
                                            std::string("sdl:") + (driver ? driver : "unknown"));
}

}  // namespace platform
