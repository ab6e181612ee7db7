/*
 * Decides once, when the component starts, whether to play or stop. Both calls pass `audioType`,
 * so the request concerns that kind of sound only.
 */
#include "ui/ScenePlayAudio.h"

#include "ui/AudioController.h"

namespace TesselKit::UI {

void ScenePlayAudio::Describe(platform::TypeInfo<ScenePlayAudio>& t) {
    t.Field("audioType", &ScenePlayAudio::audioType).Field("audioName", &ScenePlayAudio::audioName);
}

void ScenePlayAudio::Start() {
    if (audioName.empty()) AudioController::StopAudio(audioType, true);
    else AudioController::PlayAudio(audioType, audioName);
}

}  // namespace TesselKit::UI
