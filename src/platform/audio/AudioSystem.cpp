/*
 * Runs one mixer per engine, driven by a hook in the engine's Animate stage. Each Advance pumps
 * the microphones, turns the elapsed time into whole sample frames, lets the registered sources
 * add themselves to one stereo block, submits it to the device and then hands it to the taps. Time
 * comes from the engine's clock and not from the device, so playback positions move on with the
 * null device as well. Recordings copy captured samples into clips that the caller already holds.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSettings.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

// A frame longer than this (a stalled window) is mixed as this long: the sound skips ahead
// instead of the mixer allocating without bound.
constexpr double kMaxAdvanceSeconds = 10.0;
constexpr int kCaptureChunk = 4096;

// Owns the systems, keyed by engine. An entry lives until its engine's shutdown callback erases
// it, which is what lets the hook keep a raw pointer.
std::map<Engine*, std::unique_ptr<AudioSystem>>& Systems() {
    static std::map<Engine*, std::unique_ptr<AudioSystem>> systems;
    return systems;
}

}  // namespace

AudioSystem::AudioSystem(Engine& engine) : engine_(engine), device_(MakeNullAudioDevice()) {}

AudioSystem::~AudioSystem() = default;

// The first call for an engine creates its system and hooks it in; later calls only switch the
// device, so sources, taps and volume stay as they are.
AudioSystem& AudioSystem::Attach(Engine& engine, AudioDeviceKind device) {
    auto& systems = Systems();
    auto it = systems.find(&engine);
    if (it == systems.end()) {
        RegisterAudio();
        std::unique_ptr<AudioSystem> created(new AudioSystem(engine));
        AudioSystem* raw = created.get();
        it = systems.emplace(&engine, std::move(created)).first;
        raw->hook_ = engine.AddHook(FrameStage::Animate,
                                    [raw] { raw->Advance(raw->engine_.clock().unscaledDeltaTime); });
        engine.AtShutdown([e = &engine] { Systems().erase(e); });
    }
    it->second->UseDevice(device);
    return *it->second;
}

// Creates a silent system on demand, so audio calls work without an explicit Attach. Code that
// must not create one, such as destructors, uses Find.
AudioSystem& AudioSystem::Get() {
    if (AudioSystem* s = Find()) return *s;
    return Attach(Engine::Current(), AudioDeviceKind::Null);
}

AudioSystem* AudioSystem::Find() {
    if (!Engine::HasCurrent()) return nullptr;
    auto& systems = Systems();
    auto it = systems.find(&Engine::Current());
    return it == systems.end() ? nullptr : it->second.get();
}

// A null device already in use is kept rather than replaced. A sound device is opened before the
// current one is let go, and a failure ends on the null device with a warning, so device_ is never
// empty.
void AudioSystem::UseDevice(AudioDeviceKind kind) {
    if (kind == AudioDeviceKind::Null) {
        if (device_->name() != "null") device_ = MakeNullAudioDevice();
        return;
    }
    std::string error;
    auto opened = OpenSdlAudioDevice(kSampleRate, error);
    if (!opened) {
        Log::Warning("No sound device (" + error + "); audio continues without sound");
        if (device_->name() != "null") device_ = MakeNullAudioDevice();
        return;
    }
    device_ = std::move(opened);
}

int AudioSystem::AddTap(AudioTap tap) {
    taps_.push_back(Tap{nextTap_, std::move(tap)});
    return nextTap_++;
}

void AudioSystem::RemoveTap(int id) {
    std::erase_if(taps_, [id](const Tap& t) { return t.id == id; });
}

void AudioSystem::SetListenerVolume(float volume) {
    if (std::isfinite(volume)) listenerVolume_ = std::clamp(volume, 0.f, 1.f);
}

void AudioSystem::Register(AudioSource* source) {
    // A second registration is ignored; a source listed twice would be mixed twice and advance at
    // double speed.
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSystem::Unregister(AudioSource* source) { std::erase(sources_, source); }

void AudioSystem::Advance(double seconds) {
    seconds = std::clamp(seconds, 0.0, kMaxAdvanceSeconds);
    AudioClip::NextMix();
    PumpMicrophones(seconds);
    framesDue_ += seconds * kSampleRate;
    // The fraction of a frame is carried over. At 1/144 s per call 333.33 frames are due: two
    // calls mix 333 each and the third 334. The small addend keeps a sum like 333.9999999 from
    // losing a frame, and the max below removes the tiny negative rest it can leave.
    const auto frames = static_cast<int>(std::floor(framesDue_ + 1e-6));
    framesDue_ = std::max(0.0, framesDue_ - frames);
    // A call too short for one whole frame submits nothing and calls no taps; its time stays in
    // framesDue_.
    if (frames <= 0) return;

    block_.assign(static_cast<std::size_t>(frames) * kChannels, 0.f);
    const std::vector<AudioSource*> sources = sources_;
    for (AudioSource* s : sources) s->MixInto(block_.data(), frames, kSampleRate, listenerVolume_, listenerPaused_);
    device_->Submit(block_.data(), frames);
    // Read before framesMixed_ grows, so the taps get the time at which this block begins, not its
    // end.
    const double start = dspTime();
    framesMixed_ += frames;

    // Taps run app code (which may enable, disable or destroy sources), so they come after
    // all mixing and reach the sources through weak references.
    std::vector<Ref<AudioSource>> tapped;
    for (AudioSource* s : sources)
        if (s->HasTaps()) tapped.emplace_back(s);
    for (auto& ref : tapped)
        if (AudioSource* s = ref.get()) s->DeliverTaps(start, kSampleRate);
    const AudioBlock block{block_.data(), frames, kChannels, kSampleRate, start};
    // A tap may add or remove taps while it runs. The loop walks a copy and skips those removed
    // meanwhile; added ones wait for the next block.
    const std::vector<Tap> taps = taps_;
    for (const Tap& t : taps) {
        const bool present = std::any_of(taps_.begin(), taps_.end(), [&](const Tap& x) { return x.id == t.id; });
        if (present) t.fn(block);
    }
}

// --- microphone ---

std::vector<std::string> AudioSystem::MicrophoneDevices() { return device_->CaptureDevices(); }

// Turns the empty name into the first listed device, so a recording started as the default is also
// found under its real name. With no devices the name stays empty.
std::string AudioSystem::ResolveMicrophone(const std::string& device) {
    if (!device.empty()) return device;
    auto devices = MicrophoneDevices();
    return devices.empty() ? std::string() : devices.front();
}

AudioSystem::Recording* AudioSystem::FindRecording(const std::string& device) {
    const std::string name = ResolveMicrophone(device);
    for (auto& r : recordings_)
        if (r.device == name) return &r;
    return nullptr;
}

// A device has at most one recording, so an earlier one is ended before the stream is opened. The
// caller gets the clip at once, and it fills as frames pass; null means the microphone or the clip
// could not be made.
std::shared_ptr<AudioClip> AudioSystem::StartMicrophone(const std::string& device, bool loop, int lengthSec,
                                                        int frequency) {
    const std::string name = ResolveMicrophone(device);
    EndMicrophone(name);
    // Rates outside what microphones deliver are brought into range rather than refused.
    frequency = std::clamp(frequency, kMinMicrophoneFrequency, kMaxMicrophoneFrequency);
    // Bounds the length so that lengthSec * frequency stays within kMaxValues: at 48000 Hz,
    // 33554432 / 48000 allows 699 whole seconds.
    const auto maxSeconds = static_cast<int>(AudioLimits::kMaxValues / static_cast<std::size_t>(frequency));
    lengthSec = std::clamp(lengthSec, 1, maxSeconds);
    std::string error;
    auto stream = device_->OpenCapture(name, frequency, error);
    if (!stream) {
        Log::Warning("Microphone " + (name.empty() ? std::string("(default)") : name) +
                     " could not be opened: " + error);
        return nullptr;
    }
    auto clip = AudioClip::Create("Microphone", lengthSec * frequency, 1, frequency);
    if (!clip) return nullptr;
    recordings_.push_back(Recording{name, clip, loop, 0, std::move(stream)});
    return clip;
}

void AudioSystem::EndMicrophone(const std::string& device) {
    const std::string name = ResolveMicrophone(device);
    // Dropping the entry releases the stream, while the clip lives on with whoever else holds it.
    std::erase_if(recordings_, [&](const Recording& r) { return r.device == name; });
}

bool AudioSystem::IsMicrophoneRecording(const std::string& device) { return FindRecording(device) != nullptr; }

int AudioSystem::MicrophonePosition(const std::string& device) {
    // Fetches what has been captured since the last frame, with no time passing. It must come
    // before the lookup, as pumping can erase finished recordings and leave a pointer into the
    // list dangling.
    PumpMicrophones(0);
    Recording* r = FindRecording(device);
    return r ? static_cast<int>(r->position) : 0;
}

// Drains each stream into its clip, using position as the write index. The clip is mono and at
// least one second long, so length is above 0 and position stays below it between samples.
void AudioSystem::PumpMicrophones(double seconds) {
    captureScratch_.resize(kCaptureChunk);
    for (auto& r : recordings_) {
        r.stream->Advance(seconds);
        std::vector<float>& data = r.clip->mutableData();
        const auto length = static_cast<std::int64_t>(data.size());
        // Bounded, so a device that never stops delivering cannot hold the frame.
        std::int64_t budget = 2 * length + kCaptureChunk;
        while (r.stream && budget > 0) {
            const int got = r.stream->Read(captureScratch_.data(), kCaptureChunk);
            if (got <= 0) break;
            budget -= got;
            for (int i = 0; i < got; ++i) {
                data[static_cast<std::size_t>(r.position)] = captureScratch_[static_cast<std::size_t>(i)];
                if (++r.position == length) {
                    if (!r.loop) {
                        r.stream.reset();  // a full clip ends a recording that does not loop
                        break;
                    }
                    // A looping recording overwrites its oldest samples: with a length of 48000,
                    // the sample after index 47999 goes to index 0.
                    r.position = 0;
                }
            }
        }
    }
    // Recordings that filled up are removed only after the loop, since erasing inside it would
    // invalidate the iteration.
    std::erase_if(recordings_, [](const Recording& r) { return !r.stream; });
}

// --- registration and settings ---

void RegisterAudio() {
    RegisterAudioLoaders();
    RegisterAudioTypes(TypeRegistry::Instance());
}

int AudioSettings::outputSampleRate() { return AudioSystem::kSampleRate; }
AudioSpeakerMode AudioSettings::speakerMode() { return AudioSpeakerMode::Stereo; }
// Uses Find so that asking for the time does not create a mixer.
double AudioSettings::dspTime() {
    AudioSystem* s = AudioSystem::Find();
    return s ? s->dspTime() : 0.0;
}

}  // namespace platform
