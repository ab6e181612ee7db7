#include "dino/ObjSclPanCtrlr.h"

#include <algorithm>

#include "dino/PinchMeasure.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"

using platform::Input;
using platform::TouchPhase;
using platform::Vector3;

void ObjSclPanCtrlr::Describe(platform::TypeInfo<ObjSclPanCtrlr>& t) {
    t.Field("cam", &ObjSclPanCtrlr::cam)
        .Field("objRotate", &ObjSclPanCtrlr::objRotate)
        .Field("maxScl", &ObjSclPanCtrlr::maxScl)
        .Field("minScl", &ObjSclPanCtrlr::minScl)
        .Field("rotationRate", &ObjSclPanCtrlr::rotationRate)
        .Field("screenPoint", &ObjSclPanCtrlr::screenPoint)
        .Field("offset", &ObjSclPanCtrlr::offset);
}

void ObjSclPanCtrlr::Update() {
    const int count = Input::touchCount();
    if (count == 0) return;
    platform::Transform* target = objRotate ? objRotate.get() : &transform();
    if (count == 1 && Input::GetTouch(0).phase == TouchPhase::Moved) {
        const platform::Vector2 d = Input::GetTouch(0).deltaPosition;
        target->Rotate(Vector3(0, -(d.x * rotationRate), 0), platform::Space::Self);
        target->Rotate(Vector3(1, 0, 0), d.y * rotationRate, platform::Space::World);
        return;
    }
    if (count != 2) return;
    const platform::Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
    const float change = PinchMeasure::Previous(a, b) - PinchMeasure::Current(a, b);
    Vector3 s = target->localScale() - Vector3(change, change, change) * 0.01f;
    s = Vector3(std::clamp(s.x, minScl, maxScl), std::clamp(s.y, minScl, maxScl), std::clamp(s.z, minScl, maxScl));
    target->SetLocalScale(s);
    platform::Camera* camera = cam ? cam.get() : platform::Camera::main();
    if (!camera) return;
    // The pointer follows the first finger.
    const platform::Vector2 pointer = a.position;
    if (a.phase == TouchPhase::Began || b.phase == TouchPhase::Began) {
        screenPoint = camera->WorldToScreenPoint(target->position());
        offset = target->position() - camera->ScreenToWorldPoint(Vector3(pointer.x, pointer.y, screenPoint.z));
    } else if (a.phase == TouchPhase::Moved || b.phase == TouchPhase::Moved) {
        target->SetPosition(camera->ScreenToWorldPoint(Vector3(pointer.x, pointer.y, screenPoint.z)) + offset);
    }
}
