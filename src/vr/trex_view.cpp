/*
 * Turns the pointer's gaze messages into a camera flight between a low and a high view. kena swaps
 * the button's faces and raises one of two flight flags; Update then eases the camera rig, and the
 * button's parent with it, a fraction further each frame. KnView is static and is read by
 * gyPointer to tell whether this button is selected.
 */
#include "vr/trex_view.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "vr/GazeHighlight.h"

using platform::Mathf;
using platform::Vector3;

void trex_view::Describe(platform::TypeInfo<trex_view>& t) {
    t.Field("bBird", &trex_view::bBird)
        .Field("bNorm", &trex_view::bNorm)
        .Field("CBCam", &trex_view::CBCam)
        .Field("sblmKn", &trex_view::sblmKn)
        .Field("transbBird", &trex_view::transbBird)
        .Field("transbNorm", &trex_view::transbNorm)
        .Method("sebelumkena", &trex_view::sebelumkena)
        .Method("kena", &trex_view::kena)
        .Method("gajadikena", &trex_view::gajadikena);
}

void trex_view::Start() {
    if (bBird) bBird->SetActive(true);
    if (bNorm) bNorm->SetActive(false);
    KnView = false;
}

void trex_view::Rise(float t) {
    Vector3 rig = CBCam->localPosition();
    CBCam->SetLocalPosition({rig.x, Mathf::Lerp(rig.y, kHighY, t), Mathf::Lerp(rig.z, kHighZ, t)});
    if (platform::Transform* p = transform().parent()) {
        const Vector3 pos = p->localPosition();
        p->SetLocalPosition({Mathf::Lerp(pos.x, -63, t), pos.y, Mathf::Lerp(pos.z, -30, t)});
        // The x scale stands for all three axes, so a parent with unequal scales becomes uniform
        // at the first step.
        const float s = Mathf::Lerp(p->localScale().x, 2, t);
        p->SetLocalScale({s, s, s});
    }
}

void trex_view::Descend(float t) {
    Vector3 rig = CBCam->localPosition();
    CBCam->SetLocalPosition({rig.x, Mathf::Lerp(rig.y, 0, t), Mathf::Lerp(rig.z, 0, t)});
    if (platform::Transform* p = transform().parent()) {
        const Vector3 pos = p->localPosition();
        p->SetLocalPosition({Mathf::Lerp(pos.x, -45, t), pos.y, Mathf::Lerp(pos.z, 8, t)});
        const float s = Mathf::Lerp(p->localScale().x, 1, t);
        p->SetLocalScale({s, s, s});
    }
}

void trex_view::Update() {
    const float t = 2 * platform::Time::deltaTime();
    if (sblmKn) gaze::RaiseHighlight(*this);
    // Rise and Descend use CBCam unchecked and rely on this return; the highlight above works
    // without a rig.
    if (!CBCam) return;
    if (transbBird) {
        if (CBCam->localPosition().y < kHighY) Rise(t);
        else transbBird = false;
    }
    if (transbNorm) {
        // Ends at height 5 because Lerp only nears the target 0. After a full rise at most 5/145
        // of the way is left, so the parent's scale ends at about 1.03 or less.
        if (CBCam->localPosition().y > kLowY) Descend(t);
        else transbNorm = false;
    }
}

void trex_view::sebelumkena() { sblmKn = true; }

void trex_view::kena() {
    if (bBird && bBird->activeSelf()) {
        bBird->SetActive(false);
        if (bNorm) bNorm->SetActive(true);
        // With both flags up, Rise and Descend would pull against each other when a gaze completes
        // in mid-flight.
        transbNorm = false;
        transbBird = true;
    } else if (bNorm && bNorm->activeSelf()) {
        bNorm->SetActive(false);
        if (bBird) bBird->SetActive(true);
        transbBird = false;
        transbNorm = true;
    }
    sblmKn = false;
    KnView = true;
    gaze::SetHighlight(*this, 0);
}

// Leaves the flight flags alone, so a flight under way goes on after the gaze has left.
void trex_view::gajadikena() {
    sblmKn = false;
    KnView = false;
    gaze::SetHighlight(*this, 0);
}

void trex_view::OnDestroy() { KnView = false; }
