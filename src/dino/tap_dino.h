#pragma once
// On every dinosaur: selecting it (by its card or a tap) points the scene's shared controls at
// it and resets them.
#include <memory>
#include <string>
#include <vector>

#include "ar/DinoSelectable.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"

class btn_action;
class btn_skeleton;
class btn_FFact;
class btn_drive;

class tap_dino : public DinoSelectable {
public:
    static void Describe(platform::TypeInfo<tap_dino>& t);

    std::string _dinoName;
    bool drvable = false;
    bool bttle = false;
    int numDin = 0;
    platform::Ref<platform::Animator> anim;
    platform::Ref<platform::AudioSource> sfx;
    platform::Ref<platform::SceneObject> gMInfo;
    platform::Ref<platform::SceneObject> bates;  // moved onto the card on selection (the size figure)
    platform::Ref<btn_action> BAct;
    platform::Ref<btn_skeleton> BSkele;
    platform::Ref<btn_FFact> bF;
    platform::Ref<btn_drive> bD;
    std::vector<std::shared_ptr<platform::AudioClip>> aClip;  // idle, roar, action
    bool prsd = false, psound = false;
    // Real metres per model unit; sizes the comparison figure (0: leave its size alone).
    float metresPerUnit = 0;

    static inline platform::Ref<platform::SceneObject> tempCurG;

    void OnTapDino() override;

    void Awake() override;
    void OnPress() override;
    void Update() override;

private:
    void PlaceFigure();
};
