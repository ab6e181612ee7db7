/*
 * Casts a ray from the pointer each frame and logs a side when a hit begins; hitting_ carries the
 * last result, so a lasting hit logs once.
 */
#include "dino/hitTest.h"

#include <cmath>

#include "platform/graphics/Camera.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"

void hitTest::Describe(platform::TypeInfo<hitTest>&) {}

// Within 0.3 of zero height x is tested first: (0.5, 0.1) gives "dari sisi kanan", while (0.5,
// 0.5) gives "dari sisi atas". A point with x and y both 0.2f gives nullptr.
const char* hitTest::SideOf(float x, float y) {
    if (std::fabs(y) < 0.3f) {
        if (x < 0.2f) return "dari sisi kiri";
        if (x > 0.2f) return "dari sisi kanan";
    }
    if (y < 0.2f) return "dari sisi bawah";
    if (y > 0.2f) return "dari sisi atas";
    return nullptr;
}

void hitTest::Update() {
    platform::Camera* camera = platform::Camera::main();
    if (!camera) return;
    const platform::Vector2 p = platform::Input::mousePosition();
    platform::RaycastHit hit;
    const bool now = platform::Physics::Raycast(camera->ScreenPointToRay({p.x, p.y, 0}), hit);
    if (now && !hitting_)
        if (const char* side = SideOf(hit.point.x, hit.point.y)) platform::Log::Warning(side);
    hitting_ = now;
}
