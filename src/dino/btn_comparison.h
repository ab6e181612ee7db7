#pragma once
// The comparison button: shows or hides the reference figure beside the dinosaur.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

class btn_comparison : public platform::Component {
public:
    static void Describe(platform::TypeInfo<btn_comparison>& t);

    platform::Ref<platform::SceneObject> gIDle;  // the reference figure
    platform::Ref<platform::SceneObject> temp;   // a second figure
    platform::Ref<platform::Transform> pos2;     // its scale is reset when the comparison opens

    void bCompare();
};
