#pragma once
// The T-rex scene's bird view gaze button (BTN_2): a completed gaze lifts the camera rig high
// above the scene, the next one brings it back down.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

class trex_view : public platform::Component {
public:
    static void Describe(platform::TypeInfo<trex_view>& t);
    static inline bool KnView = false;

    static constexpr float kHighY = 145, kHighZ = -20, kLowY = 5;

    platform::Ref<platform::SceneObject> bBird, bNorm;
    platform::Ref<platform::Transform> CBCam;
    bool sblmKn = false, transbBird = false, transbNorm = false;

    void Start() override;
    void Update() override;
    // The button going (its scene closing) is the gaze leaving it.
    void OnDestroy() override;
    void sebelumkena();
    void kena();
    void gajadikena();

private:
    void Rise(float t);
    void Descend(float t);
};
