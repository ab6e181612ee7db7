#pragma once
// The headset view entry, a collider button: rearranges the AR scene's interface for the
// headset (menu and 2D overlay hidden, the headset back control shown). The XR mode itself is
// switched by mainFeatures::bARVR.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class btn_ARVR : public platform::Component {
public:
    static void Describe(platform::TypeInfo<btn_ARVR>& t);

    platform::Ref<platform::Transform> menu;
    platform::Ref<platform::Transform> go2D;
    platform::Ref<platform::Transform> bBack;
    bool prsd = false;

    void OnPress() override { prsd = true; }
    void OnDragOff() override { prsd = false; }
    void OnRelease() override;
    void hilangkan();
};
