#pragma once
// The on-screen joystick: turns a press or drag on its area into a direction of length at most 1.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Vector3.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Image.h"

class VJHandler : public platform::Component,
                  public platform::IPointerDownHandler,
                  public platform::IDragHandler,
                  public platform::IPointerUpHandler {
public:
    static void Describe(platform::TypeInfo<VJHandler>& t);

    platform::Ref<platform::Image> jsContainer;  // the background; its rect is the joystick's area
    platform::Ref<platform::Image> joystick;     // the knob
    platform::Vector3 inputDirection;            // x, y in [-1, 1], z 0

    void Start() override;
    void OnPointerDown(platform::PointerEventData& e) override;
    void OnDrag(platform::PointerEventData& e) override;
    void OnPointerUp(platform::PointerEventData& e) override;

    // The direction for a local point of the container (the pivot at the origin); public for tests.
    platform::Vector3 DirectionAt(platform::Vector2 local) const;
};
