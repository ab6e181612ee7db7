/*
 * Passes the static volume and pause calls on to the current engine's AudioSystem, which holds
 * both values, and keeps the ids of taps added here so that the destructor can remove them.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Reflection.h"

namespace platform {

void AudioListener::Describe(TypeInfo<AudioListener>&) {}

AudioListener::~AudioListener() {
    // Find, not Get: with no system left there is nothing to remove, and Get would attach a new
    // one.
    if (AudioSystem* s = AudioSystem::Find())
        for (int id : taps_) s->RemoveTap(id);
}

float AudioListener::volume() { return AudioSystem::Get().listenerVolume(); }
void AudioListener::SetVolume(float volume) { AudioSystem::Get().SetListenerVolume(volume); }
bool AudioListener::pause() { return AudioSystem::Get().listenerPaused(); }
void AudioListener::SetPause(bool paused) { AudioSystem::Get().SetListenerPaused(paused); }

int AudioListener::AddTap(AudioTap tap) {
    const int id = AudioSystem::Get().AddTap(std::move(tap));
    taps_.push_back(id);
    return id;
}

void AudioListener::RemoveTap(int id) {
    std::erase(taps_, id);
    if (AudioSystem* s = AudioSystem::Find()) s->RemoveTap(id);
}

}  // namespace platform
