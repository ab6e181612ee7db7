/*
 * Moves an object through size levels as it enters and leaves zones. Both trigger callbacks go to
 * Pass, which looks for the kSteps row that fits this zone's tag, the direction and the object's
 * tag, then applies the new tag and one controller bool.
 */
#include "dino/magSize.h"

#include <array>

#include "platform/animation/Animator.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"

void magSize::Describe(platform::TypeInfo<magSize>&) {}

namespace {

struct Step {
    const char* zone;
    bool entering;
    const char* before;
    const char* after;
    const char* flag;
    bool grounded;  // the object's local height goes to 0
};

// The object's tag is the record of its size, so steps must come in order: icr0 entering icr1
// becomes icr1, but icr0 entering icr2 matches no row and keeps its tag.
constexpr std::array<Step, 4> kSteps{{
    {"icr1", true, "icr0", "icr1", "b01", false},
    {"icr2", true, "icr1", "icr2", "b02", false},
    {"icr1", false, "icr1", "icr0", "s02", true},
    {"icr2", false, "icr2", "icr1", "s01", false},
}};

}  // namespace

void magSize::OnTriggerEnter(platform::Collider& other) { Pass(other, true); }
void magSize::OnTriggerExit(platform::Collider& other) { Pass(other, false); }

void magSize::Pass(platform::Collider& other, bool entering) {
    platform::SceneObject& object = other.gameObject();
    platform::Animator* anim = object.GetComponent<platform::Animator>();
    if (!anim) anim = object.GetComponentInChildren<platform::Animator>(true);
    // Cleared before the search, so at most one of the four is set afterwards, and none when no
    // row matches.
    if (anim)
        for (const char* b : {"b01", "b02", "s01", "s02"}) anim->SetBool(b, false);
    platform::Log::Warning(object.name());
    for (const Step& s : kSteps) {
        if (s.entering != entering || !CompareTag(s.zone) || !object.CompareTag(s.before)) continue;
        object.SetTag(s.after);
        if (anim) anim->SetBool(s.flag, true);
        if (s.grounded) {
            platform::Vector3 p = object.transform().localPosition();
            p.y = 0;
            object.transform().SetLocalPosition(p);
        }
        return;
    }
}
