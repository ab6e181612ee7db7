#pragma once
// Keeps a 3D control (a child of the camera) at a point of the camera's view, a fixed distance in
// front of it and a fixed share of the view's height tall, whatever the screen's shape (16:9,
// 4:3). Used for the collider buttons that sit over the AR view.
#include "platform/core/Component.h"
#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/graphics/Camera.h"
#include "platform/math/Vector2.h"

class ViewportAnchor : public platform::Component {
public:
    static void Describe(platform::TypeInfo<ViewportAnchor>& t);

    platform::Ref<platform::Camera> cam;
    platform::Vector2 viewport = platform::Vector2(0.5f, 0.5f);  // (0, 0) bottom left, (1, 1) top right
    float distance = 0.05f;  // in front of the camera, world units
    float height = 0.1f;     // share of the view's height
    float unitSize = 0.96f;  // the object's own height at scale 1

    void LateUpdate() override;
};
