#pragma once
// Scales an object with a two-finger pinch within minScl..maxScl per axis.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class Zoom : public platform::Component {
public:
    static void Describe(platform::TypeInfo<Zoom>& t);

    platform::Ref<platform::Transform> objRotate;
    float minScl = 1, maxScl = 1;

    void Update() override;
};
