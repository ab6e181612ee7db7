/*
 * Plays voice records and loose clips on separate sources for music, effects and voice. PlayTitle
 * and PlayDescription find a record through GetVoiceData and play its clip as a one-shot, while
 * PlayVoice, PlaySFX and PlayBGM replace the source's own clip. SetVolume reaches the sources
 * through the list that Start builds.
 */
#include "content/AudioManager.h"

#include "platform/log/Log.h"

namespace TesselKit::SeriesVivo {
namespace {

// Neither stops the source nor assigns its clip, unlike Replay; a missing clip is passed over
// silently.
void PlayOnce(platform::AudioSource* source, const std::shared_ptr<platform::AudioClip>& clip) {
    if (!source || !clip) return;
    source->PlayOneShot(clip);
}

// Stopping only means something for the source's own clip, so the clip goes there.
void Replay(platform::AudioSource* source, std::shared_ptr<platform::AudioClip> clip, bool loop) {
    // A null clip returns before the stop, so what is playing goes on.
    if (!source || !clip) return;
    if (source->isPlaying()) source->Stop();
    source->clip = std::move(clip);
    source->loop = loop;
    source->Play();
}

}  // namespace

void AudioManager::Describe(platform::TypeInfo<AudioManager>& t) {
    t.Field("bgm", &AudioManager::bgm)
        .Field("sfx", &AudioManager::sfx)
        .Field("voice", &AudioManager::voice)
        .Field("sources", &AudioManager::sources)
        .Field("data", &AudioManager::data)
        .Field("english", &AudioManager::english)
        .Method("PlayTitle", &AudioManager::PlayTitle)
        .Method("PlayDescription", &AudioManager::PlayDescription);
}

// The order must match the AudioFileType numbers, since SetVolume indexes this list with them.
void AudioManager::Start() { sources = {bgm, sfx, voice}; }

const VoiceOverAudioData* AudioManager::GetVoiceData(int index) const {
    const VoiceOverAudioData* record = data ? data->GetVoice(index) : nullptr;
    // English steps in for a missing record, not for a missing clip inside a record that exists.
    if (!record && english) record = english->GetVoice(index);
    return record;
}

void AudioManager::PlayTitle(int index) {
    if (const VoiceOverAudioData* record = GetVoiceData(index)) PlayOnce(voice.get(), record->title);
}

void AudioManager::PlayDescription(int index) {
    const VoiceOverAudioData* record = GetVoiceData(index);
    // Second fallback, for a record that exists but has no third-grade clip. It may yield null,
    // hence the test that follows.
    if ((!record || !record->thirdGrade) && english) record = english->GetVoice(index);
    if (record) PlayOnce(voice.get(), record->thirdGrade);
}

void AudioManager::SetVolume(AudioFileType type, float volume) {
    const auto i = static_cast<std::size_t>(type);
    // A negative type becomes a huge index in the cast, so this one test covers both ends.
    if (i >= sources.size()) {
        platform::Log::Error("AudioManager: no source for the audio type " + std::to_string(static_cast<int>(type)));
        return;
    }
    if (platform::AudioSource* source = sources[i].get()) source->volume = volume;
}

void AudioManager::PlayVoice(std::shared_ptr<platform::AudioClip> clip) { Replay(voice.get(), std::move(clip), false); }

void AudioManager::PlaySFX(std::shared_ptr<platform::AudioClip> clip) { Replay(sfx.get(), std::move(clip), false); }

// Leaves the source's loop setting as it is, whereas Replay sets it.
void AudioManager::PlayBGM(std::shared_ptr<platform::AudioClip> clip) {
    platform::AudioSource* source = bgm.get();
    if (!source || !clip) return;
    if (source->isPlaying()) source->Stop();
    source->clip = std::move(clip);
    source->Play();
}

}  // namespace TesselKit::SeriesVivo
