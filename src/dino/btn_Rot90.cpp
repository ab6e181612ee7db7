/*
 * On a completed press, writes fixed local positions and angles to each object, switching between
 * a tipped and an untipped pose by rotd; poses the objects had before are overwritten, not
 * restored.
 */
#include "dino/btn_Rot90.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

using platform::Vector3;

void btn_Rot90::Describe(platform::TypeInfo<btn_Rot90>& t) {
    t.Field("objs", &btn_Rot90::objs).Field("rotd", &btn_Rot90::rotd).Field("prsd", &btn_Rot90::prsd);
}

void btn_Rot90::OnRelease() {
    if (!prsd) return;
    prsd = false;
    const bool turn = !rotd;
    for (const auto& o : objs) {
        if (!o) continue;
        o->SetLocalPosition(turn ? Vector3(0, 0, -0.25f) : Vector3());
        o->SetLocalEulerAngles(turn ? Vector3(90, 0, 0) : Vector3());
    }
    rotd = turn;
}
