/*
 * Recomputes a control's position, rotation and scale from the camera's visible area at the given
 * distance.
 */
#include "ui/ViewportAnchor.h"

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"

void ViewportAnchor::Describe(platform::TypeInfo<ViewportAnchor>& t) {
    t.Field("cam", &ViewportAnchor::cam)
        .Field("viewport", &ViewportAnchor::viewport)
        .Field("distance", &ViewportAnchor::distance)
        .Field("height", &ViewportAnchor::height)
        .Field("unitSize", &ViewportAnchor::unitSize);
}

void ViewportAnchor::LateUpdate() {
    platform::Camera* c = cam.get();
    if (!c || unitSize <= 0) return;
    const float halfHeight =
        c->orthographic ? c->orthographicSize : distance * std::tan(c->fieldOfView * 0.5f * platform::Mathf::Deg2Rad);
    const float halfWidth = halfHeight * c->aspect();
    // Maps 0..1 to -1..1 around the view's centre: with half width 8 and half height 5, viewport
    // (0.75, 0.5) gives x = 4, y = 0.
    const platform::Vector3 local((viewport.x * 2 - 1) * halfWidth, (viewport.y * 2 - 1) * halfHeight, distance);
    transform().SetPosition(c->transform().TransformPoint(local));
    transform().SetRotation(c->transform().rotation());
    // With height 0.1, half height 5 and unitSize 0.96 the scale is 1 / 0.96, about 1.04.
    const float s = height * 2 * halfHeight / unitSize;
    transform().SetLocalScale(platform::Vector3(s, s, s));
}
