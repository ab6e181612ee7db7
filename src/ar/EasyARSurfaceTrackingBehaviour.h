#pragma once
// Shows whether the tracking service can track surfaces on this device.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Text.h"

class EasyARSurfaceTrackingBehaviour : public platform::Component {
public:
    static void Describe(platform::TypeInfo<EasyARSurfaceTrackingBehaviour>& t);

    platform::Ref<platform::Text> _availableText;

    void Awake() override { Init(); }
    void Init();
    void Deinit();
    // Loads the scene at once, replacing the open ones, without the scene loader's transition.
    void LoadScene(std::string inputString);
};
