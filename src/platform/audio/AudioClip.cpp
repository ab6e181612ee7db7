#include "platform/audio/AudioClip.h"

#include <typeindex>

#include "platform/audio/AudioDecoder.h"
#include "platform/core/Resources.h"
#include "platform/folders/FileUtil.h"
#include "platform/log/Log.h"

namespace platform {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int samples, int channels, int frequency) {
    std::string problem;
    if (samples <= 0) problem = "length " + std::to_string(samples) + " samples";
    else if (channels < 1 || channels > AudioLimits::kMaxChannels) problem = std::to_string(channels) + " channels";
    else if (frequency < AudioLimits::kMinFrequency || frequency > AudioLimits::kMaxFrequency)
        problem = "frequency " + std::to_string(frequency);
    else if (static_cast<std::size_t>(samples) * channels > AudioLimits::kMaxValues)
        problem = std::to_string(samples) + " samples of " + std::to_string(channels) + " channels (too long)";
    if (!problem.empty()) {
        Log::Error("Cannot create audio clip " + name + ": " + problem);
        return nullptr;
    }
    std::vector<float> data(static_cast<std::size_t>(samples) * channels, 0.f);
    return std::make_shared<AudioClip>(Key{}, std::move(name), channels, frequency, std::move(data));
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::string_view bytes, const std::string& where) {
    DecodedAudio decoded;
    std::string error;
    if (!DecodeAudio(bytes, decoded, error)) {
        Log::Error("Cannot load audio clip " + where + ": " + error);
        return nullptr;
    }
    const std::string name = std::filesystem::path(where).stem().string();
    return std::make_shared<AudioClip>(Key{}, name, decoded.channels, decoded.frequency, std::move(decoded.samples));
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& path) {
    std::string error;
    auto bytes = ReadFile(path, AudioLimits::kMaxFileBytes, &error);
    if (!bytes) {
        Log::Error("Cannot load audio clip " + path.string() + ": " + error);
        return nullptr;
    }
    return Decode(*bytes, path.string());
}

AudioClip::AudioClip(Key, std::string name, int channels, int frequency, std::vector<float> data)
    : channels_(channels),
      frequency_(frequency),
      samples_(static_cast<int>(data.size() / static_cast<std::size_t>(channels))),
      data_(std::move(data)) {
    SetName(std::move(name));
}

// Defined here, not inline: it anchors the type's run-time type information to this file, so
// every program that uses AudioClip links this file and runs the registration below.
AudioClip::~AudioClip() = default;

bool AudioClip::GetData(std::span<float> data, int offsetSamples) const {
    if (offsetSamples < 0 || offsetSamples >= samples_ || data_.empty()) return false;
    std::size_t from = static_cast<std::size_t>(offsetSamples) * channels_;
    for (float& v : data) {
        v = data_[from];
        if (++from == data_.size()) from = 0;
    }
    return true;
}

bool AudioClip::SetData(std::span<const float> data, int offsetSamples) {
    if (offsetSamples < 0 || offsetSamples >= samples_ || data_.empty()) return false;
    std::size_t to = static_cast<std::size_t>(offsetSamples) * channels_;
    const std::size_t count = std::min(data.size(), data_.size());
    for (std::size_t i = 0; i < count; ++i) {
        data_[to] = data[i];
        if (++to == data_.size()) to = 0;
    }
    return true;
}

void RegisterAudioLoaders() {
    static bool done = false;
    if (done) return;
    done = true;
    Resources::RegisterLoader(std::type_index(typeid(AudioClip)), {".ogg", ".wav"},
                              [](const std::string& full) -> std::shared_ptr<Asset> {
                                  return AudioClip::LoadFile(full);
                              });
    // Asset bundles and downloads hand over bytes.
    Resources::RegisterBytesLoader(std::type_index(typeid(AudioClip)), {".ogg", ".wav"},
                                   [](const std::string& bytes, const std::string& name) -> std::shared_ptr<Asset> {
                                       return AudioClip::Decode(bytes, name);
                                   });
}

namespace {
[[maybe_unused]] const bool kLoadersRegistered = (RegisterAudioLoaders(), true);
}  // namespace

}  // namespace platform
