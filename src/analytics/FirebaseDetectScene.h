#pragma once
// Reports the active scene's screen when it first runs; one in each scene gives the screen reports.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace TesselKit::Analytics {

class FirebaseDetectScene : public platform::Component {
public:
    static void Describe(platform::TypeInfo<FirebaseDetectScene>&) {}

    void Start() override;
};

}  // namespace TesselKit::Analytics
