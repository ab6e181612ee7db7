#pragma once
// Keeps a 3D button turned towards a point (the camera).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class base_Btn : public platform::Component {
public:
    static void Describe(platform::TypeInfo<base_Btn>& t) { t.Field("camPos", &base_Btn::camPos); }

    platform::Ref<platform::Transform> camPos;

    void Update() override;
};
