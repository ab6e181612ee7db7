/*
 * Creates audio clips and decides which of them hold decoded samples. A small sound or one made in
 * code keeps its samples; a larger file clip keeps its encoded bytes, and data() has Use decode
 * them on demand. Such a decoded clip enters a process-wide cache, and decoding one clip may empty
 * others not played lately. mutableData() takes a clip out of this scheme for good. The samples
 * behind a reference from data() last only until the clip is emptied, so fetch it anew for each
 * mix.
 */
#include "platform/audio/AudioClip.h"

#include <atomic>
#include <list>
#include <mutex>
#include <typeindex>

#include "platform/audio/AudioDecoder.h"
#include "platform/core/MemoryUse.h"
#include "platform/core/Resources.h"
#include "platform/folders/FileUtil.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

// Short sounds (taps, clicks) stay decoded: they cost little and play at once.
constexpr std::size_t kKeepDecodedBelow = 256u << 10;

// File clips whose samples are decoded now, oldest decoded first.
struct DecodedCache {
    // Guards the fields below, and is held while samples of other clips are dropped.
    std::mutex mutex;
    // Raw pointers, so a clip must take itself out before it dies; the destructor and mutableData
    // do this.
    std::list<const AudioClip*> clips;
    // The sum of BytesOf over the listed clips. Whatever adds or removes a clip must change both.
    std::size_t bytes = 0;
    std::size_t budget = 8u << 20;
};

// Never destroyed: clips held by other statics may go after it at exit.
DecodedCache& Cache() {
    static DecodedCache* cache = new DecodedCache;
    return *cache;
}

// The number of the current mix. Starting at 2 puts a lastMix_ of 0 outside the two-mix window: 0
// + 1 >= 2 is false.
std::atomic<std::uint64_t> gMix{2};

std::size_t BytesOf(const std::vector<float>& v) { return v.size() * sizeof(float); }

}  // namespace

// Only stores the number; a lower budget takes effect the next time a clip is decoded.
void AudioClip::SetDecodedBudget(std::size_t bytes) {
    std::lock_guard lock(Cache().mutex);
    Cache().budget = bytes;
}

void AudioClip::NextMix() { ++gMix; }

// The checks go in this order so that the product is formed only from a positive length and a
// channel count in range, and in size_t rather than int.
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
    // 32768 stereo frames take 32768 * 2 * 4 = 262144 bytes, exactly the limit, so that clip keeps
    // its bytes; one frame less stays decoded.
    if (BytesOf(decoded.samples) < kKeepDecodedBelow)
        return std::make_shared<AudioClip>(Key{}, name, decoded.channels, decoded.frequency, std::move(decoded.samples));
    // Decoded once to know it is whole and how long; played from its bytes.
    const int samples = static_cast<int>(decoded.samples.size() / static_cast<std::size_t>(decoded.channels));
    // The bytes are copied, since the view may point at a buffer that ends with the caller, as in
    // LoadFile.
    return std::make_shared<AudioClip>(Key{}, name, decoded.channels, decoded.frequency, samples,
                                       std::make_shared<const std::string>(bytes));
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

// samples_ is declared before data_, so `data` is measured before it is moved from. Changing the
// order of the members would break this. `channels` must not be 0.
AudioClip::AudioClip(Key, std::string name, int channels, int frequency, std::vector<float> data)
    : channels_(channels),
      frequency_(frequency),
      samples_(static_cast<int>(data.size() / static_cast<std::size_t>(channels))),
      data_(std::move(data)) {
    SetName(std::move(name));
}

AudioClip::AudioClip(Key, std::string name, int channels, int frequency, int samples,
                     std::shared_ptr<const std::string> encoded)
    : channels_(channels), frequency_(frequency), samples_(samples), encoded_(std::move(encoded)) {
    SetName(std::move(name));
    // `encoded` must not be null. What is added here is taken off again by the destructor or by
    // mutableData.
    MemoryUse::Add("sound file bytes", static_cast<std::int64_t>(encoded_->size()));
}

// Defined here, not inline: it anchors the type's run-time type information to this file, so
// every program that uses AudioClip links this file and runs the registration below.
AudioClip::~AudioClip() {
    if (!encoded_) return;
    MemoryUse::Add("sound file bytes", -static_cast<std::int64_t>(encoded_->size()));
    // A file clip without samples is not in the cache, so there is nothing more to settle.
    if (data_.empty()) return;
    DecodedCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    cache.clips.remove(this);
    cache.bytes -= BytesOf(data_);
    MemoryUse::Add("decoded sounds", -static_cast<std::int64_t>(BytesOf(data_)));
}

void AudioClip::Use() const {
    // Marked even when the samples are there already; otherwise a clip in steady use would look
    // unplayed and be dropped.
    lastMix_ = gMix.load();
    if (data_.empty()) Decode();
}

void AudioClip::Decode() const {
    DecodedAudio decoded;
    std::string error;
    // The sizes must match those given at construction, because samples() and the offset
    // arithmetic rely on them.
    if (!DecodeAudio(*encoded_, decoded, error) || decoded.channels != channels_ ||
        decoded.samples.size() != static_cast<std::size_t>(samples_) * channels_) {
        // The bytes decoded when the clip was loaded; should they not now, it plays silence.
        Log::Error("Cannot decode audio clip " + name() + (error.empty() ? std::string() : ": " + error));
        // Silence of the full length keeps data_ filled, so readers find the count they expect and
        // the failed decode is not repeated on each use.
        decoded.samples.assign(static_cast<std::size_t>(samples_) * channels_, 0.f);
    }
    data_ = std::move(decoded.samples);
    DecodedCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    cache.clips.push_back(this);
    cache.bytes += BytesOf(data_);
    MemoryUse::Add("decoded sounds", static_cast<std::int64_t>(BytesOf(data_)));
    // Room for it: the oldest decoded clips not played in this mix or the one before go back to bytes.
    const std::uint64_t now = gMix.load();
    // In mix 10 a clip last played in mix 9 stays (9 + 1 >= 10) and one from mix 8 goes. When the
    // clips left are all in use, the total stays over the budget.
    for (auto it = cache.clips.begin(); it != cache.clips.end() && cache.bytes > cache.budget;) {
        const AudioClip* c = *it;
        if (c == this || c->lastMix_ + 1 >= now) {
            ++it;
            continue;
        }
        cache.bytes -= BytesOf(c->data_);
        MemoryUse::Add("decoded sounds", -static_cast<std::int64_t>(BytesOf(c->data_)));
        // clear() would keep the capacity; swapping with an empty vector gives the memory back.
        std::vector<float>().swap(c->data_);
        it = cache.clips.erase(it);
    }
}

// Makes a file clip a plain one. Use fills the samples first; then the clip leaves the cache,
// since samples dropped after the bytes are gone could not be decoded again.
std::vector<float>& AudioClip::mutableData() {
    if (encoded_) {
        Use();
        {
            DecodedCache& cache = Cache();
            std::lock_guard lock(cache.mutex);
            cache.clips.remove(this);
            cache.bytes -= BytesOf(data_);
        }
        MemoryUse::Add("decoded sounds", -static_cast<std::int64_t>(BytesOf(data_)));
        MemoryUse::Add("sound file bytes", -static_cast<std::int64_t>(encoded_->size()));
        encoded_.reset();
    }
    return data_;
}

bool AudioClip::GetData(std::span<float> data, int offsetSamples) const {
    // The call to data() also decodes a file clip, which the direct reads of data_ below need.
    if (offsetSamples < 0 || offsetSamples >= samples_ || this->data().empty()) return false;
    std::size_t from = static_cast<std::size_t>(offsetSamples) * channels_;
    for (float& v : data) {
        v = data_[from];
        // Four stereo frames are 8 values: offset 3 starts at value 6, and after value 7 comes
        // value 0.
        if (++from == data_.size()) from = 0;
    }
    return true;
}

bool AudioClip::SetData(std::span<const float> data, int offsetSamples) {
    if (offsetSamples < 0 || offsetSamples >= samples_ || mutableData().empty()) return false;
    std::size_t to = static_cast<std::size_t>(offsetSamples) * channels_;
    // Cut to one clip length, so the wrap cannot overwrite values written in this call.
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
    // Both loaders end in AudioClip::Decode; this one goes through LoadFile, which reads the path
    // first.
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

}  // namespace platform
