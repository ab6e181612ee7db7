// The size zones: trigger volumes that step the tag of what passes through and set its
// controller's grow and shrink bools.
#include <string>

#include <gtest/gtest.h>

#include "DinoTest.h"
#include "dino/magSize.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

namespace {

using platform::SceneObject;
using platform::Vector3;

// Builds zones and movers for the tests. anim belongs to the mover made last, so Bools() has to be
// read before another one is created.
class ZonesTest : public dino_test::DinoTest {
protected:
    SceneObject* Zone(const std::string& tag, Vector3 at) {
        SceneObject* z = SceneObject::Create("zone " + tag);
        z->SetTag(tag);
        z->transform().SetPosition(at);
        z->AddComponent<platform::BoxCollider>()->isTrigger = true;
        z->AddComponent<magSize>();
        return z;
    }
    SceneObject* Mover(const std::string& tag) {
        SceneObject* o = SceneObject::Create("mover");
        o->SetTag(tag);
        // Starts well in front of the zones, at height 0.5, so that being set down to 0 is
        // visible.
        o->transform().SetPosition({0, 0.5f, -5});
        o->AddComponent<platform::BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
        // A kinematic body is not pulled down by gravity, so a change in height can only come from
        // a zone.
        o->AddComponent<platform::Rigidbody>()->isKinematic = true;
        anim = o->AddComponent<platform::Animator>();
        anim->controller = platform::Resources::Load<platform::AnimatorController>("Animators/fixture.controller");
        return o;
    }
    // Lists the bools that are set, in fixed order with a space between them, and gives an empty
    // string when none is. One comparison thus also catches a bool that should be off.
    std::string Bools() {
        std::string s;
        for (const char* b : {"b01", "b02", "s01", "s02"})
            if (anim->GetBool(b)) s += std::string(s.empty() ? "" : " ") + b;
        return s;
    }
    platform::Animator* anim = nullptr;
};

TEST_F(ZonesTest, PassingThroughAZoneStepsTheTagAsTheTableSays) {
    struct Case {
        std::string zone, before;
        std::string inside, bitsInside;  // after entering
        std::string after, bitsAfter;    // after leaving
        float heightAfter;
    };
    // In the first row a mover tagged icr0 enters zone icr1, takes the tag icr1 and has b01 set.
    // On leaving it goes back to icr0 with s02 set, and its height drops from 0.5 to 0.
    const Case cases[] = {
        {"icr1", "icr0", "icr1", "b01", "icr0", "s02", 0.f},  // leaving the outer zone grounds it
        {"icr2", "icr1", "icr2", "b02", "icr1", "s01", 0.5f},
        {"icr1", "icr2", "icr2", "", "icr2", "", 0.5f},  // any other tag: only the bools are cleared
        {"icr2", "icr0", "icr0", "", "icr0", "", 0.5f},
        {"icr1", "Untagged", "Untagged", "", "Untagged", "", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone + " with " + c.before);
        SceneObject* zone = Zone(c.zone, {0, 0.5f, 0});
        SceneObject* o = Mover(c.before);
        anim->SetBool("s01", true);  // left over from before: cleared on entry
        // A frame with the mover still outside comes first, so that the jump into the zone counts
        // as an entry. The log is cleared afterwards and holds only what the passage writes.
        engine.Frame();
        log->Clear();
        o->transform().SetPosition({0, 0.5f, 0});
        engine.Frame();
        EXPECT_EQ(o->tag(), c.inside);
        EXPECT_EQ(Bools(), c.bitsInside);
        o->transform().SetPosition({0, 0.5f, 5});
        engine.Frame();
        EXPECT_EQ(o->tag(), c.after);
        EXPECT_EQ(Bools(), c.bitsAfter);
        EXPECT_EQ(o->transform().localPosition().y, c.heightAfter);
        // One warning with the mover's name on entry and one on exit, also in the rows where the
        // tag does not change.
        EXPECT_EQ(log->Texts(platform::LogLevel::Warning), (std::vector<std::string>{"mover", "mover"}));
        // Both objects must be gone before the next row, which puts its zone in the same place;
        // the frame completes the removal.
        platform::Destroy(zone);
        platform::Destroy(o);
        engine.Frame();
    }
}

TEST_F(ZonesTest, NestedZonesGrowOnTheWayInAndShrinkOnTheWayOut) {
    // Both zones share a centre and differ in scale, so the inner one lies wholly inside the outer
    // one.
    Zone("icr1", {0, 0, 0})->transform().SetLocalScale({6, 6, 6});
    Zone("icr2", {0, 0, 0})->transform().SetLocalScale({2, 2, 2});
    SceneObject* o = Mover("icr0");
    // At z -2 only the outer zone is entered, at 0 the inner one too. At 2 the inner one is left,
    // which steps the tag back by one, and at 5 the outer one.
    const struct {
        float z;
        const char* tag;
    } path[] = {{-2, "icr1"}, {0, "icr2"}, {2, "icr1"}, {5, "icr0"}};
    for (const auto& step : path) {
        o->transform().SetPosition({0, 0.5f, step.z});
        engine.Frame();
        EXPECT_EQ(o->tag(), step.tag) << "at z " << step.z;
    }
    // Every step sets the height to 0.5 again, so the 0 comes from leaving the outer zone in the
    // last step.
    EXPECT_EQ(o->transform().localPosition().y, 0.f);
}

}  // namespace
