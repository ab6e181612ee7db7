#pragma once
// Moves one UI element horizontally when the screen is extra wide. Listens to its
// DeviceScreenUtility from creation, so it always hears the announcement.
#include "foundation/DeviceScreenUtility.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace platform {
class RectTransform;
}

class UIReposition : public platform::Component {
public:
    static void Describe(platform::TypeInfo<UIReposition>& t);

    platform::Ref<platform::RectTransform> rectTransform;
    float initialPosition = 0;
    float onNotchUsedPosition = 0;
    platform::Ref<DeviceScreenUtility> detect;

    void Awake() override;
    void OnDestroy() override;
    // Anchored X = onNotchUsedPosition when useNotch, else initialPosition; Y is kept.
    void SetPosition(bool useNotch);
};
