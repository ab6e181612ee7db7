#include "vr/gyPointer.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "vr/trex_btn.h"
#include "vr/trex_view.h"

void gyPointer::Describe(platform::TypeInfo<gyPointer>& t) {
    t.Field("cam", &gyPointer::cam)
        .Field("delayDetik", &gyPointer::delayDetik)
        .Field("rayOrigin", &gyPointer::rayOrigin)
        .Field("rayDirection", &gyPointer::rayDirection)
        .Field("hitPoint", &gyPointer::hitPoint)
        .Field("hitName", &gyPointer::hitName)
        .Field("obj", &gyPointer::obj)
        .Method("panggil", &gyPointer::panggil);
}

// Whether the button of that name is in its selected state (a dwell on it cannot start).
bool gyPointer::FlagOf(const std::string& buttonName) {
    if (buttonName == "BTN_1") return trex_btn::Kn;
    if (buttonName == "BTN_2") return trex_view::KnView;
    return false;
}

void gyPointer::Abandon() {
    CancelInvoke("panggil");
    if (obj) obj->gameObject().BroadcastMessage("gajadikena");
}

void gyPointer::Update() {
    if (!cam) return;
    rayOrigin = cam->position();
    rayDirection = cam->forward();
    platform::RaycastHit hit;
    const bool any = platform::Physics::Raycast(platform::Ray(rayOrigin, rayDirection), hit, kReach);
    hitPoint = any ? hit.point : platform::Vector3::zero;
    hitName = any && hit.collider ? hit.collider->gameObject().name() : std::string();
    const bool flags = trex_btn::Kn || trex_view::KnView;
    if (any && hit.collider && hit.collider->CompareTag("VRBTN")) {
        platform::Collider* c = hit.collider;
        // Moving straight from a selected button to another one leaves the first: it hears so,
        // or its flag would stay up and it could never be selected again.
        if (obj && obj.get() != c && FlagOf(obj->gameObject().name())) obj->gameObject().BroadcastMessage("gajadikena");
        obj = c;
        const std::string& name = c->gameObject().name();
        const bool startable = (name == "BTN_1" && !trex_btn::Kn) || (name == "BTN_2" && !trex_view::KnView);
        if (!IsInvoking("panggil") && startable) {
            c->gameObject().BroadcastMessage("sebelumkena");
            Invoke("panggil", DwellSeconds());
        }
        return;
    }
    const bool pending = IsInvoking("panggil");
    if (any ? ((pending && obj) || flags) : (pending || flags)) Abandon();
}

void gyPointer::panggil() {
    if (obj) obj->gameObject().BroadcastMessage("kena");
}
