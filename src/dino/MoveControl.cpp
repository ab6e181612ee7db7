#include "dino/MoveControl.h"

#include "ar/DinoSelectable.h"
#include "dino/btn_drive.h"
#include "foundation/Config.h"
#include "platform/core/MathFields.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Camera.h"
#include "platform/math/Mathf.h"

void MoveControl::Describe(platform::TypeInfo<MoveControl>& t) {
    t.Field("movementType", &MoveControl::movementType)
        .Field("moveSpeed", &MoveControl::moveSpeed)
        .Field("isRotate", &MoveControl::isRotate)
        .Field("turnRate", &MoveControl::turnRate)
        .Field("jsMovement", &MoveControl::jsMovement)
        .Field("direction", &MoveControl::direction);
}

void MoveControl::OnEnable() {
    if (jsMovement) return;
    if (platform::SceneObject* pad = platform::SceneObject::FindWithTag(TesselKit::Config::TAG_GAME_CONTROLLER))
        jsMovement = pad->GetComponent<VJHandler>();
}

void MoveControl::Update() {
    if (!jsMovement) return;
    // A dinosaur walks only while it is the one being driven, not every dinosaur in view.
    if (GetComponent<DinoSelectable>() && !(btn_drive::onDrive && gameObject().CompareTag("selected"))) return;
    direction = jsMovement->inputDirection;
    if (direction.magnitude() == 0) return;
    if (isRotate) Turn(direction.x > 0 ? 1.f : -1.f);
    if (movementType == TesselKit::Enum::MovementType::FORWARD) MoveForward();
    else MoveUp();
}

void MoveControl::Turn(float dir) {
    platform::Transform& t = transform();
    const float yaw = t.localEulerAngles().y;
    if (yaw < 90 || yaw > 270) t.SetLocalEulerAngles({0, platform::Mathf::Clamp(yaw, 90.f, 270.f), 0});
    else t.SetLocalEulerAngles({0, yaw - dir * turnRate * platform::Time::deltaTime(), 0});
}

void MoveControl::MoveForward() {
    direction = platform::Vector3(direction.x, 0, direction.y);
    platform::Transform& t = transform();
    // Across the plane of what the object stands on (the card), which need not be level in the
    // camera's space; an object at the root moves in the world's ground plane.
    const platform::Vector3 step =
        t.parent() ? t.parent()->TransformDirection(direction) * moveSpeed : direction * moveSpeed;
    t.SetPosition(t.position() + step);
}

void MoveControl::MoveUp() {
    platform::Transform& t = transform();
    t.SetPosition(t.position() + platform::Vector3(direction.x, direction.y, 0) * moveSpeed);
    platform::Camera* camera = platform::Camera::main();
    if (!camera) return;
    platform::Vector3 v = camera->WorldToViewportPoint(t.position());
    v.x = platform::Mathf::Clamp(v.x, 0.07f, 0.93f);
    v.y = platform::Mathf::Clamp(v.y, 0.07f, 0.93f);
    t.SetPosition(camera->ViewportToWorldPoint(v));
}
