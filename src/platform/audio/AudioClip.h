#pragma once
// A sound in memory: interleaved float samples (-1..1) with their channel count and rate,
// decoded from an Ogg Vorbis or WAV file, or made in code (generated sounds, the microphone).
// A clip read from a file keeps the file's bytes and decodes its samples when first played;
// decoded samples of clips not played lately are dropped again once all decoded sounds together
// pass a budget (SetDecodedBudget), and decoded again when next played.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"

namespace platform {

enum class AudioDataLoadState { Unloaded = 0, Loading = 1, Loaded = 2, Failed = 3 };

class AudioClip final : public Asset {
    struct Key {};

public:
    // A silent clip of `samples` frames; null and an error line when a size is out of range.
    static std::shared_ptr<AudioClip> Create(std::string name, int samples, int channels, int frequency);
    // Decodes Ogg Vorbis or PCM WAV bytes. Bad, cut or oversized data: one error line naming
    // `where`, and null.
    static std::shared_ptr<AudioClip> Decode(std::string_view bytes, const std::string& where);
    // Reads and decodes a file (at most 64 MB); null with one error line on failure.
    static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& path);

    AudioClip(Key, std::string name, int channels, int frequency, std::vector<float> data);
    // A clip of encoded bytes (already checked to decode to these sizes), samples decoded on use.
    AudioClip(Key, std::string name, int channels, int frequency, int samples, std::shared_ptr<const std::string> encoded);
    ~AudioClip() override;

    // Bytes that decoded samples of file clips may take together before those not played in the
    // last two mixes are dropped (8 MB unless set). A clip being played is never dropped.
    static void SetDecodedBudget(std::size_t bytes);
    // The mixer calls this once per mix: "played lately" counts in mixes.
    static void NextMix();
    // Whether the samples are decoded now (file clips may hold only their bytes).
    bool HasSamples() const { return !data_.empty() || !encoded_; }

    float length() const { return frequency_ > 0 ? static_cast<float>(samples_) / frequency_ : 0.f; }
    int samples() const { return samples_; }  // frames per channel
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Clips are decoded when loaded, so they are Loaded from the start.
    AudioDataLoadState loadState() const { return AudioDataLoadState::Loaded; }
    bool loaded() const { return loadState() == AudioDataLoadState::Loaded; }
    bool LoadAudioData() { return loaded(); }

    // Copies interleaved values starting at frame `offsetSamples`, wrapping around the end
    // (looping clips read across it). False, nothing copied, for an offset outside the clip.
    bool GetData(std::span<float> data, int offsetSamples) const;
    // Writes interleaved values starting at frame `offsetSamples`, wrapping the same way;
    // values beyond one clip length are dropped.
    bool SetData(std::span<const float> data, int offsetSamples);

    // All values, interleaved (the mixer reads them directly); decodes them first when needed.
    const std::vector<float>& data() const {
        if (encoded_) Use();
        return data_;
    }
    // Samples written here stay (the clip is no longer decoded from its bytes).
    std::vector<float>& mutableData();

private:
    void Use() const;
    void Decode() const;

    int channels_;
    int frequency_;
    int samples_;
    mutable std::vector<float> data_;
    std::shared_ptr<const std::string> encoded_;  // file clips: the bytes the samples come from
    mutable std::uint64_t lastMix_ = 0;
};

// Makes Resources::Load<AudioClip>("Audio/SFX/roar") find ".ogg" and ".wav" files (and scene
// files' "res:" clips), and Resources::LoadFromBytes read them (asset bundles). Safe to call
// more than once; RegisterAudio calls it.
void RegisterAudioLoaders();

}  // namespace platform
