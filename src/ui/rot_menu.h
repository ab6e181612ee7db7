#pragma once
// A 3D menu the user turns about the vertical by dragging across it (collider press).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Vector2.h"

class rot_menu : public platform::Component {
public:
    static void Describe(platform::TypeInfo<rot_menu>& t) { t.Field("prsd", &rot_menu::prsd); }

    bool prsd = false;

    void OnPress() override;
    void OnDragOff() override { prsd = false; }
    void Update() override;

private:
    platform::Vector2 lastPointer_;
};
