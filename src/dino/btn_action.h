#pragma once
// The action button: plays the selected dinosaur's two actions and its roar in a random order
// that never repeats within a cycle of three, each with its sound, and brings the dinosaur
// back to idle when the sound ends. Walking (drive mode) cuts an action short.
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class btn_action : public platform::Component {
public:
    static void Describe(platform::TypeInfo<btn_action>& t);

    platform::Ref<platform::SceneObject> AAct;  // shown while an action plays
    platform::Ref<platform::Animator> cObj;     // the selected dinosaur's
    platform::Ref<platform::AudioSource> SFX;
    std::shared_ptr<platform::AudioClip> idle, roar, action;
    bool prsd = false;
    std::string tName;               // the controller's object when the action started
    int iAnim = 0;                   // the current pick, 1..3
    std::vector<int> tempIAnim{0};   // the picks of this cycle: length 1 between cycles, 3 within

    static inline bool onAction = false;

    // Starts the next action of the current dinosaur.
    void kena();
    // Back to idle once the action's sound has ended.
    void balikinSFX();

    void OnPress() override { prsd = true; }
    void OnDragOff() override { prsd = false; }
    void OnRelease() override;
    void Update() override;

private:
    void Pick();
    void lanjutKena();
};
