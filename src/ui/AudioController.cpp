/*
 * Plays named sounds through one source for effects and one for music, and keeps their volume and
 * mute settings in AppData. The static calls reach the singleton through Instance(); the setters
 * update the source when there is one, then the controller's field, then copy the fields into
 * AppData and save it. PlayAudio turns a name into a clip through Resolve, which keeps a cache for
 * each kind. lastPlayedBGM links the music calls: PlayAudio sets it, StopAudio may clear it, and a
 * blank music name falls back on it.
 */
#include "ui/AudioController.h"

#include <algorithm>
#include <cctype>

#include "foundation/AppData.h"
#include "foundation/Config.h"
#include "platform/core/Resources.h"
#include "platform/log/Log.h"
#include "ui/AudioData.h"

namespace TesselKit {
namespace {

// True for an empty string too, since all_of holds over no characters. The lambda takes unsigned
// char because std::isspace is undefined for negative values, which a plain char can hold for
// non-ASCII bytes.
bool Blank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

void AudioController::Describe(platform::TypeInfo<AudioController>& t) {
    t.Base<MonoSingleton<AudioController>>()
        .Field("isSFXMuted", &AudioController::isSFXMuted)
        .Field("isBGMMuted", &AudioController::isBGMMuted)
        .Field("SFXVolume", &AudioController::SFXVolume)
        .Field("BGMVolume", &AudioController::BGMVolume)
        .Field("SFXSource", &AudioController::SFXSource)
        .Field("BGMSource", &AudioController::BGMSource)
        .Field("lastPlayedBGM", &AudioController::lastPlayedBGM);
}

// Loads the saved settings into the fields only; the sources are not touched here.
void AudioController::SingletonAwake() {
    const AppData& data = AppData::Instance();
    isSFXMuted = data.isSFXMuted;
    isBGMMuted = data.isBGMMuted;
    SFXVolume = data.SFXVolume;
    BGMVolume = data.BGMVolume;
}

void AudioController::SaveVolumes() {
    AppData& data = AppData::Instance();
    data.SFXVolume = SFXVolume;
    data.BGMVolume = BGMVolume;
    AppData::SaveData();
}

void AudioController::SaveMutes() {
    AppData& data = AppData::Instance();
    data.isSFXMuted = isSFXMuted;
    data.isBGMMuted = isBGMMuted;
    AppData::SaveData();
}

void AudioController::SetVolume(Enum::AudioType audioType, float volume) {
    if (!(volume >= 0 && volume <= 1)) return;  // also refuses NaN
    AudioController& c = *Instance();
    if (audioType == Enum::AudioType::SFX) {
        // The source may be unset. The field is stored either way, and PlayAudio hands it to the
        // source at the next play.
        if (c.SFXSource) c.SFXSource->volume = volume;
        c.SFXVolume = volume;
    } else if (audioType == Enum::AudioType::BGM) {
        if (c.BGMSource) c.BGMSource->volume = volume;
        c.BGMVolume = volume;
    }
    c.SaveVolumes();
}

float AudioController::GetVolume(Enum::AudioType audioType) {
    const AudioController& c = *Instance();
    if (audioType == Enum::AudioType::SFX) return c.SFXVolume;
    if (audioType == Enum::AudioType::BGM) return c.BGMVolume;
    return -1;
}

void AudioController::MuteSound(Enum::AudioType audioType, bool isMute) {
    AudioController& c = *Instance();
    if (audioType == Enum::AudioType::SFX) {
        if (c.SFXSource) c.SFXSource->mute = isMute;
        c.isSFXMuted = isMute;
    } else if (audioType == Enum::AudioType::BGM) {
        if (c.BGMSource) c.BGMSource->mute = isMute;
        c.isBGMMuted = isMute;
    }
    c.SaveMutes();
}

std::shared_ptr<platform::AudioClip> AudioController::Resolve(std::map<std::string, std::shared_ptr<platform::AudioClip>>& cache,
                                                              const std::string& folder, const std::string& name) {
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::shared_ptr<platform::AudioClip> clip;
    if (const AudioData* item = AudioDataContainer::GetItemByName(name)) {
        clip = platform::Resources::Load<platform::AudioClip>(folder + item->fileName);
        if (!clip) platform::Log::Warning("The sound \"" + name + "\" has no audio file " + folder + item->fileName);
    } else {
        platform::Log::Warning("No sound named \"" + name + "\" in the audio list");
    }
    // Stored even when null, so an unknown name or a missing file is looked up and warned about
    // once, not at every play.
    cache[name] = clip;
    return clip;
}

void AudioController::PlayAudio(Enum::AudioType audioType, const std::string& audioName) {
    AudioController& c = *Instance();
    if (audioType == Enum::AudioType::SFX) {
        // Tested before Resolve, so a muted effect loads no clip.
        if (c.isSFXMuted || Blank(audioName)) return;
        auto clip = c.Resolve(c.sfxClips, Config::RESOURCE_SFX_PATH(), audioName);
        if (!c.SFXSource) return;
        c.SFXSource->clip = clip;
        // The stored volume, which creation leaves off the source (it would sound at full after a restart).
        c.SFXSource->volume = c.SFXVolume;
        // All effects share this source, so a new effect cuts off one that is still sounding.
        c.SFXSource->Stop();
        c.SFXSource->Play();
    } else if (audioType == Enum::AudioType::BGM) {
        // After PlayAudio(BGM, "forest") and StopAudio(BGM, false), a blank name gives "forest"
        // again. Had StopAudio cleared the name, the check below would return.
        const std::string name = Blank(audioName) ? c.lastPlayedBGM : audioName;
        if (Blank(name)) return;
        // A request for the music already playing leaves it running instead of starting it over.
        if (name == c.lastPlayedBGM && c.BGMSource && c.BGMSource->isPlaying()) return;
        // Remembered before the mute test, so music requested while muted is what a blank name
        // starts once sound is back on.
        c.lastPlayedBGM = name;
        if (c.isBGMMuted) return;
        auto clip = c.Resolve(c.bgmClips, Config::RESOURCE_BGM_PATH(), name);
        if (!c.BGMSource) return;
        c.BGMSource->clip = clip;
        c.BGMSource->volume = c.BGMVolume;
        c.BGMSource->Play();
    }
}

void AudioController::StopAudio(Enum::AudioType audioType, bool clearLastPlayed) {
    AudioController& c = *Instance();
    if (audioType == Enum::AudioType::SFX) {
        if (c.SFXSource) c.SFXSource->Stop();
    } else if (audioType == Enum::AudioType::BGM) {
        if (c.BGMSource) c.BGMSource->Stop();
        if (clearLastPlayed) c.lastPlayedBGM.clear();
    }
}

}  // namespace TesselKit
