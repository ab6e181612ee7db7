#pragma once
// The actions of one holo dinosaur: a tap plays the next of its five actions (each once per
// cycle, in random order) on all four copies together, with its sound; when the sound ends
// the copies return to idle. Each time the dinosaur appears it roars.
#include <memory>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class dinoHolo_action : public platform::Component {
public:
    static void Describe(platform::TypeInfo<dinoHolo_action>& t);

    platform::Ref<platform::AudioSource> aSource;
    // The animation controllers of the four copies.
    std::vector<platform::Ref<platform::Animator>> cObjs;
    std::shared_ptr<platform::AudioClip> idle, roar, action, a1, a2;
    bool prsd = false;
    // The action playing, 1 to 5 (idle, roar, action, a1, a2).
    int iAnim = 0;
    // Actions played in this cycle in play order, 0 for a free slot.
    std::vector<int> tempIAnim{0};

    void kena();
    void lanjutKena();
    void balikinSFX();

    // The state name of an action, "" outside 1..5.
    static const char* StateOf(int action);

    void OnEnable() override;
    void OnDisable() override;
    void OnPress() override { prsd = true; }
    void OnDragOff() override { prsd = false; }
    void OnRelease() override;

private:
    std::shared_ptr<platform::AudioClip> ClipOf(int action) const;
};
