// The dino_actions fixture scene: two dinosaurs on their cards with the app's own controls and
// action button; scripts tap them by object path as a user would.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DinoTest.h"
#include "dino/VJHandler.h"
#include "dino/btn_FFact.h"
#include "dino/btn_action.h"
#include "dino/btn_drive.h"
#include "dino/btn_skeleton.h"
#include "dino/tap_dino.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/math/Random.h"
#include "platform/script/ScriptRunner.h"

namespace {

using nlohmann::json;
using platform::SceneObject;

// Object paths start with a slash and the root's name. The same strings serve as tap targets in
// the scripts and as lookups in At(), so a rename in the dino_actions scene has to be repeated
// here.
const std::string kAction = "/ARCamera/ActionButton";
const std::string kAlpha = "/ImageTargets/alpha/alpha";
const std::string kBeta = "/ImageTargets/beta/beta";

// Runs the dino_actions scene frame by frame. Input goes through Script() and Tap(), while results
// are read back from scene objects, log lines and the static flags of btn_action and btn_drive.
// The DinoTest base constructor resets those statics, the random seed and the screen size before
// the scene loads here, so no test inherits a drive mode or a running action.
class ActionTest : public dino_test::DinoTest {
protected:
    ActionTest() {
        EXPECT_TRUE(engine.scenes().LoadIndex((dino_test::Content() / "scenes").string()));
        engine.scenes().LoadScene("dino_actions");
        engine.Frame();
        // The frame before this gives the scene's components a chance to log errors. front() sits
        // in the failure message, which gtest evaluates when the check fails, so it is not called
        // on an empty list.
        EXPECT_TRUE(log->Texts(platform::LogLevel::Error).empty()) << log->Texts(platform::LogLevel::Error).front();
    }

    // Feeds the steps to a ScriptRunner, which is asked before each frame whether there is more to
    // do. The cap of 4000 frames turns a script that can't finish into a failure instead of a
    // hang. ASSERT_TRUE returns from this helper alone, so the calling test still carries on to
    // its own checks.
    void Script(const json& steps) {
        platform::ScriptRunner runner(engine);
        runner.Load(steps);
        int frames = 0;
        while (runner.BeforeFrame() && frames++ < 4000) engine.Frame();
        ASSERT_TRUE(runner.finished());
    }
    // The extra frame lets the scene react to the tap before the caller looks at the result.
    void Tap(const std::string& path) { Script(json::array({{{"tap", path}}, {{"wait_frames", 1}}})); }

    // Splits the path at its second slash: "/ImageTargets/alpha/alpha" gives the root
    // "ImageTargets" and the child path "alpha/alpha", while "/Menu" has no second slash and
    // yields the root itself. The first root with a matching name decides the result, even when
    // the child is not found under it. With no matching root the result is null, and most callers
    // dereference it unchecked.
    SceneObject* At(const std::string& path) {
        const auto slash = path.find('/', 1);
        const std::string root = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        for (platform::Scene* s : engine.scenes().AllScenes())
            for (auto& r : s->rootObjects())
                if (r->name() == root) return slash == std::string::npos ? r.get() : r->FindChild(path.substr(slash + 1));
        return nullptr;
    }
    btn_action* Action() { return At(kAction)->GetComponent<btn_action>(); }
    platform::Animator* AnimOf(const std::string& dino) {
        return At(dino)->GetComponentInChildren<platform::Animator>(true);
    }
    platform::AudioSource* SfxOf(const std::string& dino) { return At(dino)->GetComponent<platform::AudioSource>(); }
    // During a cross-fade the state being entered is reported, otherwise the current one. A test
    // can therefore see the new state as soon as the transition has begun.
    std::string StateOf(const std::string& dino) {
        platform::Animator* a = AnimOf(dino);
        const auto next = a->GetNextAnimatorStateInfo(0);
        return next.name.empty() ? a->GetCurrentAnimatorStateInfo(0).name : next.name;
    }
    // Matches whole log lines exactly. The count covers everything captured since the fixture was
    // built or since the last log->Clear().
    long Count(const std::string& line) {
        const auto texts = log->Texts();
        return std::count(texts.begin(), texts.end(), line);
    }
};

TEST_F(ActionTest, TappingADinosaurSelectsItAndPointsTheControlsAtIt) {
    Tap(kAlpha);
    EXPECT_EQ(Count("Tap Dino"), 1);
    EXPECT_TRUE(At(kAlpha)->CompareTag("selected"));
    EXPECT_TRUE(At("/DinoControls/Canvas/InfoMenu")->activeSelf());
    EXPECT_TRUE(At("/DinoControls/Canvas/InfoMenu/Drive")->activeSelf()) << "alpha can be driven";
    EXPECT_TRUE(At("/DinoControls/Canvas/InfoMenu/Skeleton")->activeSelf()) << "alpha has a skeleton";
    EXPECT_EQ(Action()->cObj.get(), AnimOf(kAlpha));
    EXPECT_EQ(Action()->SFX.get(), SfxOf(kAlpha));
    EXPECT_EQ(SfxOf(kAlpha)->clip, Action()->idle);
    EXPECT_FALSE(SfxOf(kAlpha)->isPlaying()) << "the idle clip is set, not played";
    EXPECT_EQ(btn_FFact::displayed, "alpha") << "the key in lower case";
    EXPECT_EQ(btn_FFact::curDin, 3);
    SceneObject* figure = At("/ImageTargets/alpha/SizeFigure");
    ASSERT_NE(figure, nullptr) << "the figure moves onto the card";
    EXPECT_EQ(figure->transform().localPosition(), platform::Vector3::zero);
    EXPECT_EQ(figure->transform().rotation(), AnimOf(kAlpha)->transform().rotation()) << "stands as the model stands";
    // Waits out the easing of the figure's size, which takes 1.2 s, so that the final scale can be
    // compared.
    RunSeconds(1.25f);
    // Alpha's fixture model is 100 real metres a unit, at scale 2 on its card.
    EXPECT_NEAR(figure->transform().Find("Figure")->localScale().x, 2.f / 100, 1e-6f);

    Tap(kBeta);
    EXPECT_TRUE(At(kAlpha)->CompareTag("Untagged"));
    EXPECT_TRUE(At(kBeta)->CompareTag("selected"));
    EXPECT_FALSE(At("/DinoControls/Canvas/InfoMenu/Drive")->activeSelf()) << "beta cannot be driven";
    // Drive is already off after the tap, but btn_skeleton updates its button during a frame from
    // the models it holds, so it gets one more frame.
    Frames(1);
    EXPECT_FALSE(At("/DinoControls/Canvas/InfoMenu/Skeleton")->activeSelf()) << "beta has no skeleton";
    EXPECT_FALSE(At(kAlpha + "/" + "alpha_model/skele")->activeSelf());
}

// A cycle is three presses that draw 1, 2 and 3 in some order. Multisets ignore that order but
// still show a repeated pick. Pick 2 is the roar and the other two lead to "action", hence two
// "action" and one "roar".
TEST_F(ActionTest, ThreePressesAfterEachSoundPlayEveryPickOnceWhateverTheSeed) {
    for (int seed : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        platform::Random::InitState(seed);
        // Clearing the log makes the count of three "BalikinSFX" lines below apply to one seed.
        // Each seed can start afresh because the previous cycle has ended with tempIAnim back at
        // {0}.
        log->Clear();
        Tap(kAlpha);
        std::multiset<int> picks;
        std::multiset<std::string> states;
        for (int press = 0; press < 3; ++press) {
            Tap(kAction);
            picks.insert(Action()->iAnim);
            Frames(5);  // inside the cross-fade's 0.5 s
            states.insert(StateOf(kAlpha));
            EXPECT_TRUE(btn_action::onAction);
            EXPECT_TRUE(At(kAction + "/Playing")->activeSelf());
            EXPECT_TRUE(SfxOf(kAlpha)->isPlaying());
            // The wait must outlast the sound, because the return to idle is what clears onAction,
            // hides Playing and puts the idle clip back.
            RunSeconds(2);  // the longest sound is 1.5 s
            EXPECT_FALSE(btn_action::onAction);
            EXPECT_FALSE(At(kAction + "/Playing")->activeSelf());
            EXPECT_EQ(SfxOf(kAlpha)->clip, Action()->idle);
        }
        EXPECT_EQ(picks, (std::multiset<int>{1, 2, 3}));
        EXPECT_EQ(states, (std::multiset<std::string>{"action", "action", "roar"}));
        EXPECT_EQ(Count("BalikinSFX"), 3);
        EXPECT_EQ(Action()->tempIAnim, std::vector<int>{0}) << "the cycle is over";
        EXPECT_EQ(StateOf(kAlpha), "idle");
    }
}

TEST_F(ActionTest, APressDuringARoarDoesNothing) {
    Tap(kAlpha);
    // Presses until the roar comes (at most three: one cycle).
    for (int press = 0; press < 3 && Action()->iAnim != 2; ++press) {
        // Lets the previous action return to idle before the next press. The wait comes before the
        // press, not after it, so the loop leaves with the roar still running.
        if (press > 0) RunSeconds(2);
        Tap(kAction);
    }
    ASSERT_EQ(Action()->iAnim, 2);
    const std::vector<int> cycle = Action()->tempIAnim;
    // Earlier presses may already have logged returns: if the roar came on the third press, this
    // is 2. The checks below therefore count from this base.
    const long returns = Count("BalikinSFX");
    RunSeconds(0.5f);
    Tap(kAction);
    EXPECT_EQ(Action()->iAnim, 2);
    EXPECT_EQ(Action()->tempIAnim, cycle) << "no pick was drawn";
    EXPECT_EQ(SfxOf(kAlpha)->clip, Action()->roar);
    EXPECT_TRUE(SfxOf(kAlpha)->isPlaying());
    // The roar's return comes 1.5 s after its start, once.
    RunSeconds(0.75f);
    EXPECT_EQ(Count("BalikinSFX"), returns + 1);
    // A second return scheduled by the ignored press would show up within these 2 s.
    RunSeconds(2);
    EXPECT_EQ(Count("BalikinSFX"), returns + 1);
}

TEST_F(ActionTest, AReturnToIdleAfterAnotherDinosaurWasSelectedLeavesThatOneAlone) {
    Tap(kAlpha);
    Tap(kAction);
    // Short enough that alpha's action is still running when beta is selected, which leaves its
    // return pending.
    RunSeconds(0.25f);
    Tap(kBeta);
    ASSERT_EQ(Action()->cObj.get(), AnimOf(kBeta));
    RunSeconds(2);
    EXPECT_EQ(Count("BalikinSFX"), 1) << "the pending return still comes";
    EXPECT_FALSE(AnimOf(kBeta)->GetBool("idle")) << "beta's controller untouched";
    EXPECT_EQ(SfxOf(kBeta)->clip, Action()->idle);
    EXPECT_EQ(StateOf(kBeta), "idle");
    // The cycle belongs to the button: beta's first press continues alpha's cycle.
    const int first = Action()->tempIAnim.size() == 3 ? Action()->tempIAnim[0] : -1;
    ASSERT_NE(first, -1);
    Tap(kAction);
    EXPECT_NE(Action()->iAnim, first);
    EXPECT_EQ(Action()->tName, "beta_model");
}

// The order of events matters here: the action starts, Drive is tapped while it runs, and the walk
// then cuts it. The "onaction" warning marks each cut and "BalikinSFX" each return to idle, so the
// two counts show that a cut brings the return forward and does not add another.
TEST_F(ActionTest, DrivingCutsAnActionShortAndWalks) {
    Tap(kAlpha);
    Tap(kAction);
    Tap("/DinoControls/Canvas/InfoMenu/Drive");
    EXPECT_TRUE(btn_drive::onDrive);
    EXPECT_EQ(btn_drive::curDin, "alpha") << "the card object";
    EXPECT_TRUE(At("/DinoControls/Canvas/InfoMenu/Drive/Stop")->activeSelf());
    EXPECT_FALSE(At("/Menu")->activeSelf());
    EXPECT_TRUE(At("/DinoControls/Canvas/Joystick/Container")->GetComponent<platform::Image>()->enabled());
    // The walk state sets the forward motion "maju" as it is entered; the next frame cuts the action.
    Frames(1);
    ASSERT_EQ(log->Texts(platform::LogLevel::Warning), std::vector<std::string>{"onaction"});
    EXPECT_FALSE(btn_action::onAction);
    EXPECT_EQ(Count("BalikinSFX"), 1) << "the return happens at once";
    EXPECT_FALSE(SfxOf(kAlpha)->isPlaying());
    Frames(4);
    EXPECT_EQ(StateOf(kAlpha), "walk");
    // Longer than the longest sound, so the return planned when the action started would have come
    // by now if it were still pending.
    RunSeconds(2);
    EXPECT_EQ(Count("BalikinSFX"), 1) << "and is not scheduled again";
    EXPECT_EQ(Count("onaction"), 1);

    // A press while driving starts the action and the walk takes over again at once.
    Tap(kAction);
    EXPECT_EQ(Count("onaction"), 2);
    Frames(4);
    EXPECT_EQ(StateOf(kAlpha), "walk");

    // The same button leaves drive mode: it clears onDrive and curDin and brings the menu back.
    Tap("/DinoControls/Canvas/InfoMenu/Drive");
    EXPECT_FALSE(btn_drive::onDrive);
    EXPECT_EQ(btn_drive::curDin, "");
    EXPECT_TRUE(At("/Menu")->activeSelf());
    Frames(4);
    EXPECT_EQ(StateOf(kAlpha), "idle") << "the walk ends with drive mode";
}

TEST_F(ActionTest, OnlyTheDrivenDinosaurFollowsTheJoystick) {
    auto* stick = At("/DinoControls/Canvas/Joystick")->GetComponent<VJHandler>();
    const platform::Vector3 alpha = At(kAlpha)->transform().localPosition();
    const platform::Vector3 beta = At(kBeta)->transform().localPosition();
    Tap(kAlpha);
    stick->inputDirection = {0, 1, 0};
    Frames(3);
    EXPECT_EQ(At(kAlpha)->transform().localPosition(), alpha) << "not in drive mode";
    // The stick must be at rest while Drive is tapped. Otherwise the frames run by that tap would
    // already move alpha, and the distance below would cover more than three steps.
    stick->inputDirection = platform::Vector3::zero;
    Tap("/DinoControls/Canvas/InfoMenu/Drive");
    stick->inputDirection = {0, 1, 0};
    Frames(3);
    // Three frames at 0.001 a frame along z make 0.003.
    EXPECT_NEAR(At(kAlpha)->transform().localPosition().z - alpha.z, 0.003f, 1e-5f) << "one step a frame";
    EXPECT_EQ(At(kBeta)->transform().localPosition(), beta);
    stick->inputDirection = platform::Vector3::zero;
}

// Alpha stands at scale 2 on its card, so 2.5 plays the part of a pinch that entering drive mode
// undoes. The second tap goes to the driven dinosaur itself, which shows that drive mode ends even
// without a change of selection.
TEST_F(ActionTest, DriveModeResetsAPinchAndEndsWhenAnyDinosaurIsSelected) {
    Tap(kAlpha);
    At(kAlpha)->transform().SetLocalScale({2.5f, 2.5f, 2.5f});
    Tap("/DinoControls/Canvas/InfoMenu/Drive");
    EXPECT_EQ(At(kAlpha)->transform().localScale().x, 2.f);
    Tap(kAlpha);
    EXPECT_FALSE(btn_drive::onDrive);
    EXPECT_FALSE(At("/DinoControls/Canvas/Joystick/Container")->GetComponent<platform::Image>()->enabled());
}

// The three gestures that must do nothing come before the valid one. onAction stays true while an
// action runs, so a successful press placed earlier would spoil the later checks for false.
TEST_F(ActionTest, TheButtonActsOnlyOnAReleaseThatFollowsItsOwnPress) {
    Tap(kAlpha);
    const platform::Vector2 away{5, 5};
    // Pressed, dragged off and released: disarmed.
    Script(json::array({{{"press", kAction}}, {{"drag", json::array({away.x, away.y})}},
                        {{"release", json::array({away.x, away.y})}}, {{"wait_frames", 1}}}));
    EXPECT_FALSE(btn_action::onAction);
    // Dragged off and back on: still disarmed.
    Script(json::array({{{"press", kAction}}, {{"drag", json::array({away.x, away.y})}}, {{"drag", kAction}},
                        {{"release", kAction}}, {{"wait_frames", 1}}}));
    EXPECT_FALSE(btn_action::onAction);
    // A press that started elsewhere and was released on the button: nothing either.
    Script(json::array({{{"press", json::array({away.x, away.y})}}, {{"drag", kAction}}, {{"release", kAction}},
                        {{"wait_frames", 1}}}));
    EXPECT_FALSE(btn_action::onAction);
    // Holding the button for a few frames does not disarm it; the release still counts.
    Script(json::array({{{"press", kAction}}, {{"wait_frames", 3}}, {{"release", kAction}}, {{"wait_frames", 1}}}));
    EXPECT_TRUE(btn_action::onAction);
}

TEST_F(ActionTest, ATapThroughAnInterfaceElementSelectsNothing) {
    // The panel covers alpha but not beta. The tap on beta shows that selection still works with
    // the overlay up, so it is the panel under the pointer that blocks alpha.
    At("/Overlay")->SetActive(true);
    Tap(kAlpha);
    EXPECT_EQ(Count("Clicking over UI!"), 1);
    EXPECT_EQ(Count("Tap Dino"), 0);
    EXPECT_FALSE(At(kAlpha)->CompareTag("selected"));
    Tap(kBeta);  // on the right, not under the panel
    EXPECT_EQ(Count("Tap Dino"), 1);
    EXPECT_EQ(Count("Clicking over UI!"), 1);
}

}  // namespace
