#pragma once
// The VR button of the AR screen (a collider): a press and a release on it hide the menu and go
// to the VR loading scene.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

class btn_VR : public platform::Component {
public:
    static void Describe(platform::TypeInfo<btn_VR>& t);
    static inline const char* kScene = "dino_loading_VR";

    bool prsd = false;
    platform::Ref<platform::Transform> menu;

    void OnPress() override { prsd = true; }
    void OnDragOff() override { prsd = false; }
    void OnRelease() override;
};
