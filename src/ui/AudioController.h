#pragma once
// The framework's audio controller: named effects and music through two sources, their volume
// and mute state kept in the settings record AppData.
//
//   AudioController::PlayAudio(Enum::AudioType::BGM, "forest");
//   AudioController::SetVolume(Enum::AudioType::SFX, 0.5f);
#include <map>
#include <memory>
#include <string>

#include "foundation/Enum.h"
#include "foundation/MonoSingleton.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

namespace TesselKit {

class AudioController : public MonoSingleton<AudioController> {
public:
    static void Describe(platform::TypeInfo<AudioController>& t);

    bool isSFXMuted = false;
    bool isBGMMuted = false;
    float SFXVolume = 1;
    float BGMVolume = 1;
    platform::Ref<platform::AudioSource> SFXSource;
    platform::Ref<platform::AudioSource> BGMSource;
    // Filled on first use of a name; a name without a sound keeps an empty entry.
    std::map<std::string, std::shared_ptr<platform::AudioClip>> sfxClips;
    std::map<std::string, std::shared_ptr<platform::AudioClip>> bgmClips;
    std::string lastPlayedBGM;

    // A volume outside 0..1 is ignored.
    static void SetVolume(Enum::AudioType audioType, float volume);
    // -1 for a type that is neither.
    static float GetVolume(Enum::AudioType audioType);
    static void MuteSound(Enum::AudioType audioType, bool isMute = true);
    // An empty music name means the last music played.
    static void PlayAudio(Enum::AudioType audioType, const std::string& audioName = "");
    static void StopAudio(Enum::AudioType audioType, bool clearLastPlayed = true);

protected:
    void SingletonAwake() override;

private:
    std::shared_ptr<platform::AudioClip> Resolve(std::map<std::string, std::shared_ptr<platform::AudioClip>>& cache,
                                                 const std::string& folder, const std::string& name);
    void SaveVolumes();
    void SaveMutes();
};

}  // namespace TesselKit
