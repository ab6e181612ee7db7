/*
 * Connects toggles, sliders and buttons to the static calls of AudioController, each component
 * passing its own audioType. The toggle and the slider find their widget and subscribe to it in
 * Awake, then take over the controller's current state in Start. After that, changes flow one way,
 * from widget to controller.
 */
#include "ui/AudioControls.h"

#include "platform/core/SceneObject.h"
#include "ui/AudioController.h"

namespace TesselKit::UI {

void MuteAudioToggle::Describe(platform::TypeInfo<MuteAudioToggle>& t) {
    t.Field("audioType", &MuteAudioToggle::audioType).Field("thisToggle", &MuteAudioToggle::thisToggle).Method("OnToggle", &MuteAudioToggle::OnToggle);
}

void MuteAudioToggle::Awake() {
    thisToggle = GetComponent<platform::Toggle>();
    if (thisToggle) thisToggle->onValueChanged.AddListener(this, &MuteAudioToggle::OnToggle);
}

void MuteAudioToggle::Start() {
    if (!thisToggle) return;
    const AudioController& c = *AudioController::Instance();
    // Set without notifying, because a notification would run OnToggle, which sends the same state
    // back to MuteSound and saves the settings again.
    thisToggle->SetIsOnWithoutNotify(audioType == Enum::AudioType::BGM ? c.isBGMMuted : c.isSFXMuted);
}

void MuteAudioToggle::OnToggle(bool isOn) { AudioController::MuteSound(audioType, isOn); }

void VolumeSlider::Describe(platform::TypeInfo<VolumeSlider>& t) {
    t.Field("audioType", &VolumeSlider::audioType).Field("thisSlider", &VolumeSlider::thisSlider).Method("OnSlide", &VolumeSlider::OnSlide);
}

void VolumeSlider::Awake() {
    thisSlider = GetComponent<platform::Slider>();
    if (thisSlider) thisSlider->onValueChanged.AddListener(this, &VolumeSlider::OnSlide);
}

void VolumeSlider::Start() {
    if (!thisSlider) return;
    const AudioController& c = *AudioController::Instance();
    // Silent as in the toggle: OnSlide would otherwise store and save the value just read.
    thisSlider->SetValueWithoutNotify(audioType == Enum::AudioType::BGM ? c.BGMVolume : c.SFXVolume);
}

void VolumeSlider::OnSlide(float value) { AudioController::SetVolume(audioType, value); }

void PlayAudioButton::Describe(platform::TypeInfo<PlayAudioButton>& t) {
    t.Field("audioType", &PlayAudioButton::audioType).Field("audioName", &PlayAudioButton::audioName).Method("OnClick", &PlayAudioButton::OnClick);
}

void PlayAudioButton::OnClick() {
    // Clearing the last music name makes a click restart a track that is already playing;
    // PlayAudio would otherwise return early for it.
    AudioController::StopAudio(audioType, true);
    AudioController::PlayAudio(audioType, audioName);
}

void StopAudioButton::Describe(platform::TypeInfo<StopAudioButton>& t) {
    t.Field("audioType", &StopAudioButton::audioType).Method("OnClick", &StopAudioButton::OnClick);
}

void StopAudioButton::OnClick() {
    if (audioType == Enum::AudioType::SFX || audioType == Enum::AudioType::BGM) AudioController::StopAudio(audioType, true);
}

}  // namespace TesselKit::UI
