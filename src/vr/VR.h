#pragma once
// The holder of the VR loading scene: shows its loading picture and can go back to the AR scene.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class VR : public platform::Component {
public:
    static void Describe(platform::TypeInfo<VR>& t);
    static inline const char* kArScene = "dino_ARVR_EasyAR";

    platform::Ref<platform::SceneObject> loading, error;

    void Start() override;
    void resetAwal();
};
