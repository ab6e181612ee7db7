#pragma once
// Moves (and optionally turns) its object every frame along the joystick's direction.
#include "dino/VJHandler.h"
#include "foundation/Enum.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Vector3.h"

class MoveControl : public platform::Component {
public:
    static void Describe(platform::TypeInfo<MoveControl>& t);

    TesselKit::Enum::MovementType movementType = TesselKit::Enum::MovementType::UP;
    float moveSpeed = 5;  // per frame, not scaled by frame time
    bool isRotate = false;
    float turnRate = 15;  // degrees per second
    platform::Ref<VJHandler> jsMovement;
    platform::Vector3 direction;

    platform::Vector3 GetDirection() const { return direction; }

    void OnEnable() override;
    void Update() override;

private:
    void Turn(float dir);
    void MoveForward();
    void MoveUp();
};
