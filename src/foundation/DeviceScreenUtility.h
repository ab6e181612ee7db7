#pragma once
// Decides once, when it first runs, whether the screen is extra wide (the main camera's aspect
// ratio above 2, as on notched phones) and announces it through OnNotchUsed.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Reflection.h"

class DeviceScreenUtility : public platform::Component {
public:
    static void Describe(platform::TypeInfo<DeviceScreenUtility>& t);

    platform::Event<bool> OnNotchUsed;

    void Start() override;
    // Width over height of the main camera (of the screen when there is none).
    static float AspectRatio();
};
