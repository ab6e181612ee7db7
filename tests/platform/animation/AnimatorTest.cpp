/*
 * Steps an engine by hand in frames of 0.125 s and checks which state an Animator is in, what its
 * clips write to objects and interface rects, and what its parameters hold. A fixture sets up one
 * object with clips and a controller parsed from JSON; tests then set a parameter, call Play or
 * start a cross-fade, run frames and read the result. Poses and conditional transitions wait for a
 * frame, while Play and the parameter setters show at once. The last test needs no engine: it
 * feeds faulty JSON to the controller parser and looks for the reason in the error text.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "EngineModules.h"
#include "platform/animation/AnimationTestSupport.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

using namespace platform;
using namespace platform::testing;

namespace {

// idle (x = 1, loops) --jalan--> walk (x = 2, loops) --exit 1.0--> idle
// idle --roar trigger--> roar (x = 3, once 1 s) --exit 0.75--> idle
// any --int clip == 4--> a1 (x = 4)
const char* kController = R"({
  "parameters": [{"name": "jalan", "type": "trigger"}, {"name": "roar", "type": "trigger"},
                 {"name": "idle", "type": "bool"}, {"name": "maju", "type": "float", "default": 0.5},
                 {"name": "clip", "type": "int"}],
  "layers": [{"name": "Base Layer", "default": "idle",
    "states": [{"name": "idle", "clip": "idle"}, {"name": "walk", "clip": "walk"},
               {"name": "roar", "clip": "roar"}, {"name": "a1", "clip": "a1"}],
    "anyState": [{"to": "a1", "conditions": [{"param": "clip", "mode": "equals", "threshold": 4}]}],
    "transitions": [
      {"from": "idle", "to": "walk", "conditions": [{"param": "jalan", "mode": "if"}]},
      {"from": "walk", "to": "idle", "hasExitTime": true, "exitTime": 1.0},
      {"from": "idle", "to": "roar", "conditions": [{"param": "roar", "mode": "if"}]},
      {"from": "roar", "to": "idle", "hasExitTime": true, "exitTime": 0.75},
      {"from": "a1", "to": "idle", "conditions": [{"param": "clip", "mode": "notEqual", "threshold": 4}]}]}]})";

// The clips hold x at 1, 2, 3 and 4, so a single float tells which clip drives the object and,
// during a blend, in what proportion. Tests that need other states replace the controller before
// they run a frame.
class AnimatorTest : public ::testing::Test {
protected:
    // The clip names must match the "clip" fields in kController, since that is how a state finds
    // its motion. walk is half as long as the others, so its exit time of 1.0 comes after 4 frames
    // and not 8.
    void SetUp() override {
        dino = SceneObject::Create("Dino");
        auto* clips = dino->AddComponent<ClipSet>();
        clips->list = {HoldX("idle", 1, 1, true), HoldX("walk", 2, 0.5f, true), HoldX("roar", 3, 1, false),
                       HoldX("a1", 4, 1, true)};
        animator = dino->AddComponent<Animator>();
        animator->controller = ControllerFrom(kController);
    }
    // During a cross-fade this still names the source state; the target has to be read from the
    // next state's info.
    std::string State() { return animator->GetCurrentAnimatorStateInfo(0).name; }
    float X() const { return dino->transform().localPosition().x; }

    // 0.125 is an exact binary fraction, so sums of frame times carry no rounding: 6 frames are
    // exactly 0.75 and 8 are exactly 1. The state lists below rely on an exit time being met on an
    // exact frame; a step such as 0.1 could fall just short and shift a transition by one.
    Engine engine{Engine::Options{0.125f}};

    // Takes the engine, so it must be declared after it: members are built in this order and
    // destroyed in reverse.
    kestrel_test::Modules modules{engine};
    SceneObject* dino = nullptr;
    Animator* animator = nullptr;
};

// The default state is reported before a frame has run, though its clip has written nothing yet.
// The first frame already advances by a full step: 0.125 s of a 1 s clip gives a normalized time
// of 0.125, not 0.
TEST_F(AnimatorTest, StartsInTheDefaultStateAndDrivesItsClipInTheAnimationStage) {
    EXPECT_EQ(State(), "idle");
    EXPECT_EQ(X(), 0) << "nothing moves before the frame's animation stage";
    engine.Frame();
    EXPECT_FLOAT_EQ(X(), 1);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.125f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.idle"));
    EXPECT_FLOAT_EQ(animator->GetFloat("maju"), 0.5f) << "parameters start at their defaults";
}

TEST_F(AnimatorTest, ATriggerFiresOneTransitionOnceAndIsUsedUp) {
    engine.Frame();
    animator->SetTrigger("jalan");
    engine.Frame();
    EXPECT_EQ(State(), "walk");
    EXPECT_FLOAT_EQ(X(), 2);
    // walk returns to idle after one pass (0.5 s = 4 frames); the trigger must not fire again.
    std::vector<std::string> seen;
    for (int i = 0; i < 8; ++i) {
        engine.Frame();
        seen.push_back(State());
    }
    // walk starts at time 0 in the frame that enters it. Three more frames bring it to 0.375 s of
    // 0.5 s; the fourth reaches 0.5 s, normalized 1.0, and meets the exit time.
    EXPECT_EQ(seen, (std::vector<std::string>{"walk", "walk", "walk", "idle", "idle", "idle", "idle", "idle"}));
    // Set while no transition uses it, it waits for one: roar's trigger is not jalan's.
    animator->SetTrigger("roar");
    // Both ways out of idle match now. The order of transitions in the JSON decides, not the order
    // of the SetTrigger calls, which is the opposite here.
    animator->SetTrigger("jalan");
    engine.Frame();
    EXPECT_EQ(State(), "walk") << "the first matching transition in order wins";
    for (int i = 0; i < 4; ++i) engine.Frame();
    EXPECT_EQ(State(), "idle");
    engine.Frame();
    EXPECT_EQ(State(), "roar") << "the roar trigger was kept until a transition used it";
    animator->ResetTrigger("jalan");
}

// Play switches at once and starts at time 0, so the fifth frame gives 0.625 and the sixth 0.75.
// Being equal to the exit time is enough to leave; the mark need not be passed.
TEST_F(AnimatorTest, ExitTimeOfAStateThatPlaysOnce) {
    animator->Play("roar");
    // 0.75 of a 1 s clip: the sixth frame of 0.125 s.
    std::vector<std::string> seen;
    for (int i = 0; i < 7; ++i) {
        engine.Frame();
        seen.push_back(State());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"roar", "roar", "roar", "roar", "roar", "idle", "idle"}));
}

// On a looping clip an exit time below 1 is a mark met once per loop, here at 0.5 and 1.5. The
// condition must hold in the frame that reaches the mark; one that turns true later waits for the
// next loop.
TEST_F(AnimatorTest, ExitTimeBelowOneOnALoopingStateComesOnceEachLoop) {
    auto c = ControllerFrom(R"({"parameters": [{"name": "go", "type": "bool"}],
      "layers": [{"states": [{"name": "idle", "clip": "idle"}, {"name": "walk", "clip": "walk"}],
        "transitions": [{"from": "idle", "to": "walk", "hasExitTime": true, "exitTime": 0.5,
                         "conditions": [{"param": "go", "mode": "if"}]}]}]})");
    animator->controller = c;
    for (int i = 0; i < 5; ++i) engine.Frame();  // 0.625 of the first loop: past the mark
    animator->SetBool("go", true);
    for (int i = 0; i < 3; ++i) engine.Frame();  // 1.0
    EXPECT_EQ(State(), "idle") << "the mark of this loop has passed";
    engine.Frame();  // 1.125
    engine.Frame();  // 1.25
    engine.Frame();  // 1.375
    EXPECT_EQ(State(), "idle");
    engine.Frame();  // 1.5: the mark of the second loop
    EXPECT_EQ(State(), "walk");
}

// The fade time is in seconds: 0.125 s per frame over 0.5 s adds 0.25 to the weight. From idle's 1
// to a1's 4, x goes 1.75, 2.5, 3.25 and then 4 on the fourth frame, where a1 becomes the current
// state.
TEST_F(AnimatorTest, CrossFadeWeightsSumToOneAndEndOnTheTarget) {
    engine.Frame();
    animator->CrossFadeInFixedTime("a1", 0.5f, 0);
    // x = 1 * (1 - w) + 4 * w for the weight w of a1; any other sum would move x off that line.
    for (int i = 1; i <= 3; ++i) {
        engine.Frame();
        ASSERT_TRUE(animator->IsInTransition(0));
        const float w = animator->TransitionWeight(0);
        EXPECT_FLOAT_EQ(w, 0.25f * i);
        EXPECT_NEAR(X(), 1 + 3 * w, 1e-5);
        EXPECT_EQ(State(), "idle") << "the current state is the source until the fade ends";
        EXPECT_EQ(animator->GetNextAnimatorStateInfo(0).name, "a1");
    }
    engine.Frame();
    EXPECT_FALSE(animator->IsInTransition(0));
    // a1's transition to idle holds whenever clip is not 4, as here, yet it is not taken in the
    // frame that ends the fade.
    EXPECT_EQ(State(), "a1");
    EXPECT_FLOAT_EQ(X(), 4);
    EXPECT_EQ(animator->GetNextAnimatorStateInfo(0).name, "");
}

TEST_F(AnimatorTest, CrossFadeByFractionOfTheSourceAndTransitionsOnParameters) {
    engine.Frame();
    animator->CrossFade("roar", 0.5f);  // half of idle's 1 s
    // The fade lasts 0.5 s, so it ends on the fourth frame. roar has then run 0.5 of its own clip,
    // still short of its exit time of 0.75.
    for (int i = 0; i < 4; ++i) engine.Frame();
    EXPECT_EQ(State(), "roar");
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f) << "the target ran during the fade";

    animator->Play("idle");
    engine.Frame();
    animator->SetInteger("clip", 4);
    engine.Frame();
    EXPECT_EQ(State(), "a1") << "from any state on an int condition";
    // clip is still 4, so the any-state condition goes on matching; without the rule against
    // self-entry a1 would restart in each frame.
    engine.Frame();
    EXPECT_EQ(State(), "a1") << "not again into itself";
    animator->SetInteger("clip", 0);
    engine.Frame();
    EXPECT_EQ(State(), "idle");
}

// Play without a time leaves a running state where it is, here at 3 * 0.125; an explicit 0
// restarts it. Both are read back without a frame in between.
TEST_F(AnimatorTest, PlayKeepsARunningStateUnlessGivenATime) {
    for (int i = 0; i < 3; ++i) engine.Frame();
    animator->Play("idle");
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.375f);
    animator->Play("idle", 0, 0.f);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    animator->Play("roar", -1, 0.5f);
    EXPECT_EQ(State(), "roar");
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(animator->ClipLength("roar"), 1);
    EXPECT_EQ(animator->animationClips().size(), 4u);
}

// The loop makes 18 faulty calls and leaves five texts, in the order they first came up. Play and
// CrossFadeInFixedTime report "sleep" in the same words, so the two share one warning.
TEST_F(AnimatorTest, UnknownNamesGiveOneWarningEachAndChangeNothing) {
    engine.Frame();
    ScopedLogCapture log;
    // "idle" names both a bool parameter and a state without a clash. It is set first so that the
    // refused SetFloat can be shown to leave it true.
    animator->SetBool("idle", true);
    for (int i = 0; i < 3; ++i) {
        animator->Play("sleep");
        animator->CrossFadeInFixedTime("sleep", 0.2f);
        animator->SetTrigger("run");
        animator->SetBool("jalan", true);  // a trigger, not a bool
        animator->SetFloat("idle", 2);     // a bool, not a float
        animator->GetCurrentAnimatorStateInfo(3);
    }
    EXPECT_EQ(log->Texts(LogLevel::Warning),
              (std::vector<std::string>{"Animator on Dino: no state \"sleep\"", "Animator on Dino: no parameter \"run\"",
                                        "Animator on Dino: parameter \"jalan\" is a trigger, not a bool",
                                        "Animator on Dino: parameter \"idle\" is a bool, not a float",
                                        "Animator on Dino: no layer 3"}));
    engine.Frame();
    EXPECT_EQ(State(), "idle");
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetBool("idle"));
}

// The state is entered although its clip is missing; it just writes nothing, so x keeps its
// initial 0. The second frame shows that the warning does not repeat.
TEST_F(AnimatorTest, AStateWhoseClipIsMissingWarnsOnceAndHoldsStill) {
    ScopedLogCapture log;
    animator->controller = ControllerFrom(R"({"layers": [{"states": [{"name": "fly", "clip": "fly"}]}]})");
    engine.Frame();
    engine.Frame();
    EXPECT_EQ(log->Texts(LogLevel::Warning), (std::vector<std::string>{"Animator on Dino: no clip \"fly\" for state \"fly\""}));
    EXPECT_EQ(X(), 0);
    EXPECT_EQ(State(), "fly");
}

// The state asks for "roar" and the model offers "tyrannosaurus_roar"; the part after the prefix
// matches. The path "Head" is followed from Model, which holds the clip, not from Dino, where the
// Animator sits.
TEST_F(AnimatorTest, ModelClipsAreFoundBelowByNameOrWithTheModelsPrefix) {
    SceneObject* model = SceneObject::Create("Model");
    model->transform().SetParent(&dino->transform(), false);
    SceneObject* head = SceneObject::Create("Head");
    head->transform().SetParent(&model->transform(), false);
    auto* set = model->AddComponent<ClipSet>();
    auto roar = ClipFrom(R"({"name": "tyrannosaurus_roar", "length": 1,
        "curves": [{"path": "Head", "property": "localEulerAngles.x", "keys": [[0, 0], [1, -40]]}]})");
    set->list = {roar};
    // Dino's own list has a clip named exactly "roar", so it is emptied to leave the model's as
    // the one to find.
    dino->GetComponent<ClipSet>()->list.clear();
    animator->controller = ControllerFrom(R"({"layers": [{"states": [{"name": "roar", "clip": "roar"}]}]})");
    for (int i = 0; i < 4; ++i) engine.Frame();
    // Four frames are 0.5 s, halfway from 0 to -40 degrees; the angle reads back in positive form,
    // so -20 is 340.
    EXPECT_NEAR(head->transform().localRotation().eulerAngles().x, 360 - 20, 1e-3) << "paths start at the model's object";
}

// The clips switch Panel off and on, while the Animator sits above it on Canvas and so stays on an
// active object.
TEST_F(AnimatorTest, MenuStatesDriveInterfaceRectsAlphaAndActiveFlags) {
    SceneObject* canvas = CreateUiObject("Canvas");
    SceneObject* panel = CreateUiObject("Panel", &canvas->transform());
    SceneObject* button = CreateUiObject("Button", &panel->transform());
    auto* group = panel->AddComponent<CanvasGroup>();
    auto open = ClipFrom(R"({"name": "BTN_Menu1_Opn", "length": 0.5, "curves": [
        {"path": "Panel/Button", "property": "anchoredPosition.x", "keys": [[0, 0], [0.5, 120]]},
        {"path": "Panel/Button", "property": "sizeDelta", "keys": [[0, [10, 10]], [0.5, [50, 30]]]},
        {"path": "Panel", "property": "alpha", "keys": [[0, 0], [0.5, 1]]},
        {"path": "Panel", "property": "active", "keys": [[0, true]]}]})");
    auto hide = ClipFrom(R"({"name": "BTN_Menu1_Hde", "length": 0.25, "curves": [
        {"path": "Panel/Button", "property": "anchoredPosition.x", "keys": [[0, 120], [0.25, 0]]},
        {"path": "Panel", "property": "active", "keys": [[0, true], [0.25, false]]}]})");
    auto* clips = canvas->AddComponent<ClipSet>();
    clips->list = {open, hide};
    auto* menu = canvas->AddComponent<Animator>();
    menu->controller = ControllerFrom(R"({"layers": [{"default": "BTN_Menu1_Hde", "states": [
        {"name": "BTN_Menu1_Opn", "clip": "BTN_Menu1_Opn"}, {"name": "BTN_Menu1_Hde", "clip": "BTN_Menu1_Hde"}]}]})");
    auto* rect = dynamic_cast<RectTransform*>(&button->transform());
    ASSERT_TRUE(rect);
    // The default state is the hiding one. Its 0.25 s take exactly 2 frames, so the second reaches
    // the key that turns the panel off.
    for (int i = 0; i < 2; ++i) engine.Frame();
    EXPECT_FALSE(panel->activeSelf()) << "the hidden state ends with the panel off";
    menu->Play("BTN_Menu1_Opn");
    engine.Frame();
    EXPECT_TRUE(panel->activeSelf());
    // One frame is 0.125 s of 0.5 s, a quarter of the way: 0 to 120 gives 30, and the size from
    // [10, 10] to [50, 30] gives 20 by 15, blended per component.
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 30);
    EXPECT_FLOAT_EQ(group->alpha, 0.25f);
    EXPECT_FLOAT_EQ(rect->sizeDelta().x, 20);
    EXPECT_FLOAT_EQ(rect->sizeDelta().y, 15);
    // Five frames after Play the time is 0.625 s, past the clip's end. The clip is not marked as
    // looping, so it holds its last keys.
    for (int i = 0; i < 4; ++i) engine.Frame();
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 120);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_TRUE(menu->GetCurrentAnimatorStateInfo(0).IsName("BTN_Menu1_Opn"));
}

// A state's own values win over the parameter defaults: "idle" defaults to true, but entering the
// first state makes it false before a frame has run.
TEST_F(AnimatorTest, EnteringAStateSetsTheParameterValuesItNames) {
    animator->controller = ControllerFrom(R"({
      "parameters": [{"name": "jalan", "type": "trigger"}, {"name": "idle", "type": "bool", "default": true},
                     {"name": "maju", "type": "float"}, {"name": "clip", "type": "int"}],
      "layers": [{"states": [{"name": "idle", "clip": "idle", "parameters": {"idle": false, "maju": 0}},
                             {"name": "walk", "clip": "walk", "parameters": {"maju": 2.85, "clip": 3}}],
        "anyState": [{"to": "walk", "conditions": [{"param": "jalan", "mode": "if"}], "duration": 0.5}]}]})");
    EXPECT_FALSE(animator->GetBool("idle")) << "the default state is entered at the start";
    engine.Frame();
    animator->SetTrigger("jalan");
    engine.Frame();
    EXPECT_FLOAT_EQ(animator->GetFloat("maju"), 2.85f) << "set as the transition into the state begins";
    EXPECT_EQ(animator->GetInteger("clip"), 3);
    animator->SetFloat("maju", 1);
    // The 0.5 s fade into walk is still running here, so a value set by hand survives within the
    // transition too.
    engine.Frame();
    EXPECT_FLOAT_EQ(animator->GetFloat("maju"), 1) << "only on entry";
    // A cross-fade counts as entry from the moment of the call: maju is 0 with no frame run.
    animator->CrossFadeInFixedTime("idle", 0.25f);
    EXPECT_FLOAT_EQ(animator->GetFloat("maju"), 0);
}

// Both models offer a clip named "roar" whose path starts at their own object. One state is
// applied through both, rather than through the first match alone.
TEST_F(AnimatorTest, OneAnimatorDrivesEveryModelBelowItThatHasTheClip) {
    dino->GetComponent<ClipSet>()->list.clear();
    std::vector<SceneObject*> heads;
    for (const char* name : {"body", "skele"}) {
        SceneObject* model = SceneObject::Create(name);
        model->transform().SetParent(&dino->transform(), false);
        SceneObject* head = SceneObject::Create("head");
        head->transform().SetParent(&model->transform(), false);
        model->AddComponent<ClipSet>()->list = {ClipFrom(R"({"name": "roar", "length": 1,
            "curves": [{"path": "head", "property": "localPosition.y", "keys": [[0, 0], [1, 1]]}]})")};
        heads.push_back(head);
    }
    heads[1]->parent()->SetActive(false);  // the skeleton waits hidden
    animator->controller = ControllerFrom(R"({"layers": [{"states": [{"name": "roar", "clip": "roar"}]}]})");
    for (int i = 0; i < 4; ++i) engine.Frame();
    EXPECT_FLOAT_EQ(heads[0]->transform().localPosition().y, 0.5f);
    EXPECT_FLOAT_EQ(heads[1]->transform().localPosition().y, 0.5f) << "the hidden skeleton keeps the same pose";
}

// The second layer is blended over the result of the first: 1 * 0.5 + 4 * 0.5 = 2.5. At weight 1
// the lower layer no longer shows and x is 4.
TEST_F(AnimatorTest, SecondLayerBlendsOverTheFirstByItsWeight) {
    animator->controller = ControllerFrom(R"({"layers": [
        {"name": "Base", "states": [{"name": "idle", "clip": "idle"}]},
        {"name": "Upper", "weight": 0.5, "states": [{"name": "a1", "clip": "a1"}]}]})");
    engine.Frame();
    EXPECT_FLOAT_EQ(X(), 2.5f);
    animator->SetLayerWeight(1, 1);
    engine.Frame();
    EXPECT_FLOAT_EQ(X(), 4);
    EXPECT_EQ(animator->GetLayerIndex("Upper"), 1);
}

TEST_F(AnimatorTest, DisabledAnimatorsStandStillAndSceneFilesSeeTheirFields) {
    engine.Frame();
    animator->SetEnabled(false);
    const float t = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    engine.Frame();
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, t);
    RegisterAnimationTypes(TypeRegistry::Instance());
    const TypeInfoBase* type = TypeRegistry::Instance().Find("Animator");
    ASSERT_TRUE(type);
    // These are looked up by string, so a renamed field or method fails here and not at compile
    // time.
    EXPECT_TRUE(type->FindField("controller"));
    EXPECT_TRUE(type->FindMethod("SetTrigger"));
}

// Each case breaks one rule and keeps the rest valid, so that the parser does not stop for another
// reason first. The transition to the unknown state "t", for example, has an exit time.
TEST(AnimatorControllerTest, BadControllersAreRefusedNamingWhere) {
    struct Case {
        const char* json;
        const char* reason;
    };
    const Case cases[] = {
        {R"({"layers": []})", "no layers"},
        {R"({"layers": [{"states": []}]})", "layer \"Base Layer\" has no states"},
        {R"({"parameters": [{"name": "a", "type": "vector"}], "layers": [{"states": [{"name": "s"}]}]})",
         "parameter \"a\": unknown type \"vector\""},
        {R"({"parameters": [{"name": "a", "type": "bool"}, {"name": "a", "type": "bool"}], "layers": [{"states": [{"name": "s"}]}]})",
         "parameter \"a\" is there twice"},
        {R"({"layers": [{"states": [{"name": "s"}, {"name": "s"}]}]})", "state \"s\" is there twice"},
        {R"({"layers": [{"default": "t", "states": [{"name": "s"}]}]})", "no default state \"t\""},
        {R"({"layers": [{"states": [{"name": "s"}], "transitions": [{"from": "s", "to": "t", "hasExitTime": true}]}]})",
         "transition from \"s\" to \"t\": no state \"t\""},
        {R"({"layers": [{"states": [{"name": "s"}], "transitions": [{"from": "s", "to": "s",
            "conditions": [{"param": "p", "mode": "if"}]}]}]})", "no parameter \"p\""},
        {R"({"parameters": [{"name": "f", "type": "float"}], "layers": [{"states": [{"name": "s"}],
            "transitions": [{"from": "s", "to": "s", "conditions": [{"param": "f", "mode": "equals", "threshold": 1}]}]}]})",
         "mode \"equals\" does not fit parameter \"f\""},
        {R"({"parameters": [{"name": "i", "type": "int"}], "layers": [{"states": [{"name": "s"}],
            "transitions": [{"from": "s", "to": "s", "conditions": [{"param": "i", "mode": "greater"}]}]}]})",
         "no \"threshold\""},
        {R"({"layers": [{"states": [{"name": "s"}], "transitions": [{"from": "s", "to": "s"}]}]})",
         "neither conditions nor an exit time"},
        {R"({"layers": [{"states": [{"name": "s", "speed": "fast"}]}]})", "state \"s\": \"speed\" is not a number"},
        {R"({"layers": [{"states": [{"name": "s", "parameters": {"maju": 1}}]}]})", "state \"s\": no parameter \"maju\""},
        {R"({"parameters": [{"name": "b", "type": "bool"}], "layers": [{"states": [{"name": "s", "parameters": {"b": 1}}]}]})",
         "parameter \"b\": expected true or false"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(AnimatorController::FromJson(nlohmann::json::parse(c.json), "x", error)) << c.json;
        // Compares a part of the text, so the parser may name the place around the reason.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " gave: " << error;
    }
}

}  // namespace
