#pragma once
// The index-based player: background music, sound effects and voice on three sources, and the
// voice records of the current language with English standing in for what it lacks.
#include <memory>
#include <vector>

#include "content/AudioBundle.h"
#include "content/AudioFileType.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace TesselKit::SeriesVivo {

class AudioManager : public platform::Component {
public:
    static void Describe(platform::TypeInfo<AudioManager>& t);

    platform::Ref<platform::AudioSource> bgm;
    platform::Ref<platform::AudioSource> sfx;
    platform::Ref<platform::AudioSource> voice;
    // bgm, sfx, voice in that order (an AudioFileType indexes it); made when the component starts.
    std::vector<platform::Ref<platform::AudioSource>> sources;
    platform::Ref<AudioBundle> data;     // the current language
    platform::Ref<AudioBundle> english;  // the fallback

    void Start() override;

    // The current language's record at `index`, else the English one; null when neither has it.
    const VoiceOverAudioData* GetVoiceData(int index) const;
    // Plays the record's spoken name once on `voice`.
    void PlayTitle(int index);
    // Plays the record's third-grade description once on `voice`; English when the language's
    // record has none.
    void PlayDescription(int index);
    void SetVolume(AudioFileType type, float volume);
    // Stop what the source plays, then play the clip once on it.
    void PlayVoice(std::shared_ptr<platform::AudioClip> clip);
    void PlaySFX(std::shared_ptr<platform::AudioClip> clip);
    // Stops the music and plays the clip as the music source's clip.
    void PlayBGM(std::shared_ptr<platform::AudioClip> clip);
};

}  // namespace TesselKit::SeriesVivo
