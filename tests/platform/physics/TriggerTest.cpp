/*
 * Checks when trigger callbacks are sent, to whom and in which order. TriggerLog components append
 * a line to one shared list for each callback, labelled with the number of finished physics steps,
 * and the tests drive the engine frame by frame and compare the list. Take empties the list as it
 * returns it, so an expectation covers what happened since the previous Take. The scenes are
 * mostly a trigger box around the origin and a ball that moves, is switched off, destroyed or
 * given a velocity.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using namespace platform;

namespace {

// One list for all TriggerLog objects, so the order of entries across objects can be checked too.
std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// Writes "<object>.Enter(<other object>)@<physics steps completed before it>".
class TriggerLog : public Component {
public:
    void OnTriggerEnter(Collider& other) override { Write("Enter", other); }
    void OnTriggerExit(Collider& other) override { Write("Exit", other); }
    // Optional reaction to an entry; an empty function is skipped.
    std::function<void(Collider&)> onEnter;

private:
    void Write(const char* what, Collider& other) {
        // The running step is not counted yet while it sends callbacks, so an entry found in the
        // first step is labelled @0.
        Events().push_back(gameObject().name() + "." + what + "(" + other.gameObject().name() + ")@" +
                           std::to_string(Engine::Current().physicsStepCount()));
        // Runs after the line is stored, so events caused by the callback come later in the list
        // than the entry that caused them.
        if (onEnter && std::string(what) == "Enter") onEnter(other);
    }
};

// Moves its object along x by `step` in every physics step.
class Mover : public Component {
public:
    float step = 0.5f;
    // Moves a fixed amount per step and not per second, so a shorter physics step makes the object
    // faster.
    void FixedUpdate() override { transform().Translate({step, 0, 0}, Space::World); }
};

class TriggerTest : public ::testing::Test {
protected:
    // Drops lines an earlier test left behind after its last Take.
    void SetUp() override { Events().clear(); }
    // One physics step per frame.
    Engine engine{Engine::Options{0.02f}};

    // A trigger box of size 2 at the origin.
    BoxCollider* Zone() {
        // The zone has no body of its own. It spans -1 to 1, so a ball of radius 0.5 touches it
        // while x is between -1.5 and 1.5.
        SceneObject* o = SceneObject::Create("zone");
        o->AddComponent<TriggerLog>();
        auto* box = o->AddComponent<BoxCollider>();
        box->size = Vector3(2, 2, 2);
        box->isTrigger = true;
        return box;
    }
    // A ball of radius 0.5 at x, with a kinematic body.
    SphereCollider* Ball(float x, bool body = true) {
        SceneObject* o = SceneObject::Create("ball");
        o->transform().SetPosition({x, 0, 0});
        o->AddComponent<TriggerLog>();
        // Being kinematic, the body satisfies the need for one without moving the ball itself.
        if (body) o->AddComponent<Rigidbody>()->isKinematic = true;
        return o->AddComponent<SphereCollider>();
    }
    static std::vector<std::string> Take() { return std::exchange(Events(), {}); }
};

TEST_F(TriggerTest, MovingBodyEntersAndLeavesOncePerChange) {
    Zone();
    Ball(-5)->gameObject().AddComponent<Mover>();
    // The mover starts after the first step, so x after step k is -5 + 0.5 (k - 1): touching
    // from -1.5 (step 8) to 1.5 (step 14), out at 2 (step 15). Labels count completed steps.
    engine.RunFrames(20);
    EXPECT_EQ(Take(), (std::vector<std::string>{"zone.Enter(ball)@7", "ball.Enter(zone)@7", "zone.Exit(ball)@14",
                                                "ball.Exit(zone)@14"}));
}

TEST_F(TriggerTest, SeveralStepsInOneFrameReportInTheirOwnStep) {
    Time::SetFixedDeltaTime(0.005f);  // four steps per 0.02 s frame
    Zone();
    Ball(-5)->gameObject().AddComponent<Mover>();
    // With the first move in step 5, x after step k is -5 + 0.5 (k - 4). It reaches -1.5 in step
    // 11, within the third frame (steps 9 to 12), and 2 in step 18, within the fifth (17 to 20).
    // The fourth frame is spent inside and reports nothing.
    engine.RunFrames(2);  // steps 1 to 8; moving from step 5
    EXPECT_EQ(engine.physicsStepCount(), 8);
    EXPECT_TRUE(Take().empty());
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"zone.Enter(ball)@10", "ball.Enter(zone)@10"}));
    engine.Frame();
    EXPECT_TRUE(Take().empty());
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"zone.Exit(ball)@17", "ball.Exit(zone)@17"}));
}

TEST_F(TriggerTest, NeedsATriggerAndABody) {
    BoxCollider* zone = Zone();
    SphereCollider* ball = Ball(0, false);  // inside, but neither has a body
    engine.RunFrames(2);
    EXPECT_TRUE(Take().empty());
    // One body on either side is enough. The two have overlapped since the start, yet the entry
    // comes with the third step, the first in which the pair qualifies.
    ball->gameObject().AddComponent<Rigidbody>();
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"zone.Enter(ball)@2", "ball.Enter(zone)@2"}));
    // The shapes still overlap; losing the trigger flag alone ends the pair, and the next step
    // sends the exit.
    zone->isTrigger = false;  // two solid colliders report nothing
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"zone.Exit(ball)@3", "ball.Exit(zone)@3"}));
    engine.Frame();
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerTest, DeactivatingOrDisablingInsideSendsExitAtOnce) {
    Zone();
    SphereCollider* ball = Ball(0);
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"zone.Enter(ball)@0", "ball.Enter(zone)@0"}));

    ball->gameObject().SetActive(false);
    // Read before another frame runs: the exit is sent from inside SetActive. One step is
    // finished, hence @1.
    EXPECT_EQ(Take(), (std::vector<std::string>{"zone.Exit(ball)@1", "ball.Exit(zone)@1"}));
    engine.Frame();
    EXPECT_TRUE(Take().empty());
    ball->gameObject().SetActive(true);  // still inside: enters again in the next step
    EXPECT_TRUE(Take().empty());
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"zone.Enter(ball)@2", "ball.Enter(zone)@2"}));

    ball->SetEnabled(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"zone.Exit(ball)@3", "ball.Exit(zone)@3"}));
    ball->SetEnabled(true);
    engine.Frame();
    // Same label as the exit above, because no step ran between disabling and this frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"zone.Enter(ball)@3", "ball.Enter(zone)@3"}));
}

TEST_F(TriggerTest, DestroyedInsideSendsExitWhenItGoes) {
    BoxCollider* zone = Zone();
    SphereCollider* ball = Ball(0);
    engine.Frame();
    Take();
    Destroy(&ball->gameObject());
    EXPECT_TRUE(Take().empty()) << "destruction waits for the end of the frame";
    // The step of this frame still finds the ball touching and sends nothing new. The ball goes
    // after that step, so the exit is labelled @2.
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"zone.Exit(ball)@2", "ball.Exit(zone)@2"}));
    EXPECT_EQ(engine.physics().contactCount(), 0u);
    engine.Frame();
    EXPECT_TRUE(Take().empty());
    // The world must not keep a pointer to the destroyed collider.
    EXPECT_EQ(engine.physics().colliders(), (std::vector<Collider*>{zone}));
}

TEST_F(TriggerTest, CollidersBelowABodyReportToTheBodyToo) {
    Zone();
    SceneObject* dino = SceneObject::Create("dino");
    dino->AddComponent<TriggerLog>();
    dino->AddComponent<Rigidbody>()->isKinematic = true;
    SceneObject* model = SceneObject::Create("model");
    model->transform().SetParent(&dino->transform());
    model->AddComponent<TriggerLog>();
    auto* box = model->AddComponent<BoxCollider>();
    SceneObject* tail = SceneObject::Create("tail");  // a second part of the same body
    tail->transform().SetParent(&dino->transform());
    // The tail has no TriggerLog, so its contact shows up in the log of the zone and of the body's
    // object. It also overlaps the model's box, but colliders of one body do not report each
    // other.
    tail->AddComponent<BoxCollider>()->isTrigger = true;
    EXPECT_EQ(box->attachedRigidbody(), dino->GetComponent<Rigidbody>());
    engine.Frame();
    // The zone hears one entry per collider, and so does dino: twice in the same step, once for
    // the model and once for the tail.
    EXPECT_EQ(Take(), (std::vector<std::string>{"zone.Enter(model)@0", "model.Enter(zone)@0", "dino.Enter(zone)@0",
                                                "zone.Enter(tail)@0", "dino.Enter(zone)@0"}));
}

TEST_F(TriggerTest, ACallbackThatDeactivatesTheOtherSideEndsThePairCleanly) {
    BoxCollider* zone = Zone();
    SphereCollider* ball = Ball(0);
    // The zone is told first, so the ball is switched off before its own entry is delivered.
    zone->gameObject().GetComponent<TriggerLog>()->onEnter = [](Collider& other) { other.gameObject().SetActive(false); };
    engine.Frame();
    // The ball never heard of the entry, so it hears no exit either.
    EXPECT_EQ(Take(), (std::vector<std::string>{"zone.Enter(ball)@0", "zone.Exit(ball)@0"}));
    EXPECT_FALSE(engine.physics().IsTouching(zone, ball));
}

TEST_F(TriggerTest, BodiesMoveByVelocity) {
    Zone();
    SphereCollider* ball = Ball(-3.2f);
    auto* body = ball->gameObject().GetComponent<Rigidbody>();
    body->isKinematic = false;
    body->velocity = Vector3(25, 0, 0);  // 0.5 per 0.02 s step: -2.7, -2.2, -1.7, -1.2
    // The ball first comes within 1.5 of the centre at -1.2, in the fourth step, hence @3 below.
    engine.RunFrames(4);
    EXPECT_NEAR(ball->transform().position().x, -1.2f, 1e-4f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"zone.Enter(ball)@3", "ball.Enter(zone)@3"}));
    // The velocity of 25 stays set, but a kinematic body ignores it.
    body->isKinematic = true;
    engine.Frame();
    EXPECT_NEAR(ball->transform().position().x, -1.2f, 1e-4f);
    body->isKinematic = false;
    body->velocity = Vector3();
    body->useGravity = true;
    engine.Frame();
    // Velocity is updated before position: after one step from rest it is g * 0.02, and the move
    // is that times 0.02. Moving first would leave y at 0.
    EXPECT_NEAR(ball->transform().position().y, Physics::gravity.y * 0.02f * 0.02f, 1e-5f);
}

}  // namespace
