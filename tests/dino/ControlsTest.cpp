// The skeleton button, the floating buttons' follower and the size comparison.
#include <cmath>

#include <gtest/gtest.h>

#include "DinoTest.h"
#include "dino/ComparisonButton.h"
#include "dino/ComparisonObjectController.h"
#include "dino/btn_comparison.h"
#include "dino/btn_skeleton.h"
#include "dino/smFllow.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace {

using platform::SceneObject;
using platform::Vector3;

// Creates a scene object, at the root when no parent is given. The parent is set before the active
// flag, so an inactive object is already in its place in the tree when it is switched off.
SceneObject* Make(const std::string& name, SceneObject* parent = nullptr, bool active = true) {
    SceneObject* o = SceneObject::Create(name);
    if (parent) o->transform().SetParent(&parent->transform(), false);
    o->SetActive(active);
    return o;
}

// Puts smFllow and btn_skeleton on one row object, with a single button that starts hidden. The
// base at y -100 and the place at y 200 give the follower a 300 unit path. The dinosaur starts
// with its skin shown and its skeleton hidden, and each test hands these models to btn_skeleton
// itself.
class SkeletonTest : public dino_test::DinoTest {
protected:
    SkeletonTest() {
        SceneObject* row = Make("Buttons");
        follow = row->AddComponent<smFllow>();
        base = Make("Base");
        base->transform().SetPosition({0, -100, 0});
        place = Make("Place");
        place->transform().SetPosition({0, 200, 0});
        button = Make("SkeletonButton", row, false);
        // objPos and targetPos are matched by index: the button at position 0 travels to the place
        // at position 0.
        follow->objPos = {&button->transform()};
        follow->targetPos = {&place->transform()};
        follow->basePos = &base->transform();
        skeleton = row->AddComponent<btn_skeleton>();
        skeleton->gBSkele = button;
        skeleton->sMFollow = follow;
        SceneObject* dino = Make("dino");
        body = Make("body", dino);
        skele = Make("skele", dino, false);
    }
    smFllow* follow = nullptr;
    btn_skeleton* skeleton = nullptr;
    SceneObject *base = nullptr, *place = nullptr, *button = nullptr, *body = nullptr, *skele = nullptr;
};

TEST_F(SkeletonTest, TheButtonSwapsSkinAndSkeletonOnlyWhenTheDinosaurHasBoth) {
    // The first pair says which models btn_skeleton is given, the second which of them should be
    // showing afterwards. In the last three rows the second pair equals the starting state, skin
    // on and skeleton off.
    struct Case {
        bool withBody, withSkele;
        bool bodyAfter, skeleAfter;
    };
    const Case cases[] = {
        {true, true, false, true},   // both: swaps
        {true, false, true, false},  // no skeleton model: nothing changes
        {false, true, true, false},
        {false, false, true, false},
    };
    for (const Case& c : cases) {
        // Every row starts from the same state, since the first one leaves the two models swapped.
        body->SetActive(true);
        skele->SetActive(false);
        skeleton->body = c.withBody ? body : nullptr;
        skeleton->skele = c.withSkele ? skele : nullptr;
        skeleton->bSkele();
        EXPECT_EQ(body->activeSelf(), c.bodyAfter) << c.withBody << c.withSkele;
        EXPECT_EQ(skele->activeSelf(), c.skeleAfter) << c.withBody << c.withSkele;
    }
    skeleton->body = body;
    skeleton->skele = skele;
    skeleton->bSkele();
    skeleton->bSkele();
    EXPECT_TRUE(body->activeSelf()) << "a second press brings the skin back";
    EXPECT_FALSE(skele->activeSelf());
}

// Goes through two models, then one, then none. Two show the button and start the row, one leaves
// things as they are, and none hides the button and starts the row again.
TEST_F(SkeletonTest, TheButtonAppearsForTwoModelsAndGoesForNoneAndTheRowFliesBackEachTime) {
    skeleton->body = body;
    skeleton->skele = skele;
    engine.Frame();
    EXPECT_TRUE(button->activeSelf());
    EXPECT_TRUE(follow->enabled());
    // A frame covers three quarters of the remaining distance, so 300 units shrink below 0.001
    // after ten frames. Ten seconds is ample for the follower to arrive and disable itself.
    RunSeconds(10);
    EXPECT_FALSE(follow->enabled()) << "the follower stops once the row has arrived";
    EXPECT_NEAR(button->transform().position().y, 200.f, 1e-3f);

    skeleton->skele.reset();  // one model: nothing changes
    Frames(2);
    EXPECT_TRUE(button->activeSelf());
    EXPECT_FALSE(follow->enabled());

    skeleton->body.reset();  // none: the button goes and the row starts again from the base
    engine.Frame();
    EXPECT_FALSE(button->activeSelf());
    EXPECT_TRUE(follow->enabled());
    engine.Frame();
    EXPECT_FALSE(place->activeSelf()) << "a hidden button hides its place";
}

TEST_F(SkeletonTest, TheFollowerEasesEachButtonTowardsItsPlace) {
    skeleton->body = body;
    skeleton->skele = skele;
    // No frame has run yet that would let btn_skeleton show the button, so the test does it by
    // hand before the refresh.
    button->SetActive(true);
    // Takes effect at once: the button is back near the base and its place is active before
    // another frame runs.
    skeleton->ForceRefresh();
    EXPECT_NEAR(button->transform().position().y, -99.999f, 1e-3f) << "starts just above the base";
    EXPECT_TRUE(place->activeSelf());
    engine.Frame();
    // One frame of linear interpolation with the factor frame time x 6.
    EXPECT_NEAR(button->transform().position().y, -99.999f + (200 + 99.999f) * 0.75f, 1e-2f);
}

// Wires btn_comparison to a hidden figure, a hidden second figure and a holder whose scale it
// resets. Open is a child of the button's own object and starts hidden too.
class ComparisonTest : public dino_test::DinoTest {
protected:
    ComparisonTest() {
        SceneObject* b = Make("Compare");
        open = Make("Open", b, false);
        compare = b->AddComponent<btn_comparison>();
        figure = Make("Human", nullptr, false);
        other = Make("Other", nullptr, false);
        holder = Make("Holder");
        compare->gIDle = figure;
        compare->temp = other;
        compare->pos2 = &holder->transform();
    }
    btn_comparison* compare = nullptr;
    SceneObject *open = nullptr, *figure = nullptr, *other = nullptr, *holder = nullptr;
};

TEST_F(ComparisonTest, TheButtonOpensWithTheFigureAndClosesEverything) {
    holder->transform().SetLocalScale({3, 3, 3});
    // With the second figure showing, the first press closes instead of opening, although Open and
    // the main figure are both hidden.
    other->SetActive(true);  // the second figure up counts as open
    compare->bCompare();
    EXPECT_FALSE(open->activeSelf());
    EXPECT_FALSE(figure->activeSelf());
    EXPECT_FALSE(other->activeSelf());

    compare->bCompare();
    EXPECT_TRUE(open->activeSelf());
    EXPECT_TRUE(figure->activeSelf());
    EXPECT_FALSE(other->activeSelf());
    // The holder was stretched to 3 above; by the time the comparison is open, its scale is back
    // at 1.
    EXPECT_EQ(holder->transform().localScale().x, 1.f);

    compare->bCompare();
    EXPECT_FALSE(open->activeSelf());
    EXPECT_FALSE(figure->activeSelf());
}

// Connects a ComparisonButton to a ComparisonObjectController with two models, both hidden. The
// button passes its state on to the controller and mirrors it in the indicator, while the
// controller decides which model is visible and scales the root.
class FigureTest : public dino_test::DinoTest {
protected:
    FigureTest() {
        root = Make("Figure");
        a = Make("Human", root, false);
        b = Make("Child", root, false);
        controller = root->AddComponent<ComparisonObjectController>();
        controller->comparerObject = &root->transform();
        controller->models = {a, b};
        SceneObject* t = Make("Toggle");
        indicator = Make("On", t, false);
        toggle = t->AddComponent<ComparisonButton>();
        toggle->comparer = controller;
        toggle->activeIndicator = indicator;
    }
    SceneObject *root = nullptr, *a = nullptr, *b = nullptr, *indicator = nullptr;
    ComparisonObjectController* controller = nullptr;
    ComparisonButton* toggle = nullptr;
};

TEST_F(FigureTest, TheToggleShowsOneModelAndSwitchingWhileClosedOpensWithTheOther) {
    toggle->SetActive(true);
    EXPECT_TRUE(indicator->activeSelf());
    EXPECT_TRUE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    toggle->SetActive(false);
    EXPECT_FALSE(indicator->activeSelf());
    EXPECT_FALSE(a->activeSelf());

    controller->SwitchModel();  // closed: opens with the other model
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
    // While open, switching swaps the visible model and stays open, which brings back the first
    // one.
    controller->SwitchModel();
    EXPECT_TRUE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    controller->SetActive(true);  // already as wanted: nothing changes
    EXPECT_TRUE(a->activeSelf());
}

// The expected curve is a sine ease-out from 1 to 3. At 0.625 s the sine is about 0.73, so the
// scale is about 2.46, where a linear change would give 2.04. After 1.25 s the run is over and the
// scale must equal the target exactly, not just come near it.
TEST_F(FigureTest, SizingEasesOutToTheMultiplierInOnePointTwoSeconds) {
    root->transform().SetLocalScale({1, 1, 1});
    controller->SetSize(3);
    RunSeconds(0.625f);
    const float half = 1 + 2 * std::sin(0.625f / 1.2f * 3.14159265f / 2);
    EXPECT_NEAR(root->transform().localScale().x, half, 1e-3f);
    RunSeconds(0.625f);
    EXPECT_EQ(root->transform().localScale(), Vector3(3, 3, 3));
    controller->SetSize(0.5f);
    controller->SetSize(2);  // a new size replaces the running one
    // The scale stood at 3 and ends at 2, not 6, so the size is not multiplied onto the current
    // scale. The request for 0.5 leaves no trace.
    RunSeconds(1.25f);
    EXPECT_EQ(root->transform().localScale(), Vector3(2, 2, 2));
}

}  // namespace
