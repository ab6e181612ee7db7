// The tap toggle and the clip buttons.
#include <gtest/gtest.h>

#include "AllTypes.h"
#include "EngineModules.h"
#include "DinoTest.h"
#include "dino/mainAnim.h"
#include "dino/mainAnimatr.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Gui.h"

namespace {

using platform::SceneObject;

// At 64 frames a second: the toggle's 0.1 s return must leave the controller a few frames to
// see the bool it set, as it has on a device.
class TapToggleTest : public ::testing::Test {
protected:
    // 1/64 is exact in binary, so 0.25 s is exactly 16 frames, and the toggle's 0.1 s return spans
    // a little over six.
    static constexpr float kFrame = 1.f / 64;
    TapToggleTest() {
        SceneObject* o = SceneObject::Create("model");
        anim = o->AddComponent<platform::Animator>();
        anim->controller = platform::Resources::Load<platform::AnimatorController>("Animators/tyrannosaurus.controller");
        toggle = o->AddComponent<mainAnimatr>();
        toggle->anim = anim;
        engine.Frame();
    }
    // Adding 0.5 before the cast rounds to the nearest whole frame: 0.1 s is 6.4 frames and runs
    // 6.
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) engine.Frame();
    }
    // The frames run between press and release, so seconds is how long the press is held. No frame
    // follows the release, and the caller sees what OnRelease itself has set.
    void TapFor(float seconds) {
        toggle->OnPress();
        Run(seconds);
        toggle->OnRelease();
    }
    std::string State() {
        const auto next = anim->GetNextAnimatorStateInfo(0);
        return next.name.empty() ? anim->GetCurrentAnimatorStateInfo(0).name : next.name;
    }
    // The engine has to be declared first: modules is built from it, and members are destroyed in
    // reverse order, so the engine outlives the rest.
    platform::Engine engine{platform::Engine::Options{kFrame}};
    kestrel_test::Modules modules{engine};
    kestrel_test::AllTypes types;
    platform::ScopedLogCapture log;
    platform::Animator* anim = nullptr;
    mainAnimatr* toggle = nullptr;
};

TEST_F(TapToggleTest, AShortTapTogglesBetweenTheTapAnimationAndIdle) {
    ASSERT_TRUE(anim->controller);
    TapFor(0.25f);
    // Read straight after the release, before the 0.1 s return has had a frame to run.
    EXPECT_TRUE(anim->GetBool("anim1"));
    Run(0.5f);
    EXPECT_EQ(State(), "anim1");
    EXPECT_FALSE(anim->GetBool("idle")) << "the return 0.1 s after the tap";
    EXPECT_EQ(anim->GetInteger("clip"), 0);
    TapFor(0.25f);
    Run(0.5f);
    EXPECT_EQ(State(), "idle");
}

TEST_F(TapToggleTest, ALongPressOrADragOffTogglesNothing) {
    // 0.25 s counts as a tap in the test above and 0.75 s does not, so the limit lies between
    // them.
    TapFor(0.75f);
    Run(0.5f);
    EXPECT_FALSE(anim->GetBool("anim1"));
    EXPECT_EQ(State(), "idle");
    toggle->OnPress();
    // 0.125 s is shorter than a press that does toggle, so it is OnDragOff that cancels this one.
    Run(0.125f);
    toggle->OnDragOff();
    toggle->OnRelease();
    Run(0.5f);
    EXPECT_FALSE(anim->GetBool("anim1"));
    EXPECT_FALSE(toggle->pijit);
}

class ClipButtonsTest : public dino_test::DinoTest {
protected:
    // Builds an object with three clips, the idle one as default, and a mainAnim that offers the
    // other two as buttons. The closing frame draws the interface, and the first test reads its
    // buttons from that.
    ClipButtonsTest() {
        SceneObject* o = SceneObject::Create("trex");
        SceneObject::Create("body")->transform().SetParent(&o->transform(), false);
        animation = o->AddComponent<platform::Animation>();
        for (const char* n : {"fx_idle", "fx_action", "fx_roar"})
            animation->clips.push_back(platform::Resources::Load<platform::AnimationClip>(std::string("Animations/") + n + ".anim"));
        animation->clip = animation->clips.front();
        buttons = o->AddComponent<mainAnim>();
        // Clips from files go by their file names.
        buttons->animIdle = "fx_idle.anim";
        buttons->anims = {"fx_action.anim", "fx_roar.anim"};
        engine.Frame();
    }
    platform::Animation* animation = nullptr;
    mainAnim* buttons = nullptr;
};

TEST_F(ClipButtonsTest, OneButtonPerClipAlongTheBottomAndEachPlaysItsClipOnceThenIdle) {
    std::vector<platform::GuiCommand> drawn;
    for (const auto& c : platform::Gui::Current().commands())
        if (c.kind == platform::GuiCommand::Kind::Button) drawn.push_back(c);
    ASSERT_EQ(drawn.size(), 2u);
    // The screen height set by the DinoTest constructor. Button sizes are fractions of it: the
    // second button starts at x 72, y 648 and measures 72 by 50.4.
    const float h = 720;
    EXPECT_EQ(drawn[0].text, "anim 1");
    EXPECT_EQ(drawn[1].text, "anim 2");
    EXPECT_FLOAT_EQ(drawn[1].rect.x, 0.1f * h);
    EXPECT_FLOAT_EQ(drawn[1].rect.y, h - 0.1f * h);
    EXPECT_FLOAT_EQ(drawn[1].rect.width, 0.1f * h);
    EXPECT_FLOAT_EQ(drawn[1].rect.height, 0.07f * h);

    // A click on the second button (overlay rects run from the top left, the mouse from the bottom left).
    MouseDown({0.15f * h, 0.06f * h});
    MouseUp({0.15f * h, 0.06f * h});
    Frames(4);
    EXPECT_TRUE(animation->IsPlaying("fx_roar.anim"));
    EXPECT_TRUE(buttons->IsInvoking("balikIdle"));
    RunSeconds(2);  // the roar clip is 1.5 s, then 0.3 s of fade
    EXPECT_FALSE(animation->IsPlaying("fx_roar.anim"));
    EXPECT_TRUE(animation->IsPlaying("fx_idle.anim"));
}

TEST_F(ClipButtonsTest, APressWhileAReturnIsPendingDoesNotPutItOff) {
    buttons->PlayClip(0);  // 1 s
    EXPECT_TRUE(buttons->IsInvoking("balikIdle"));
    RunSeconds(0.5f);
    buttons->PlayClip(1);  // 1.5 s: the return stays at 1 s from the first press
    EXPECT_TRUE(animation->IsPlaying("fx_roar.anim"));
    // This makes 1.125 s since the first press: past its return at 1 s, but well before the 2 s at
    // which a return restarted by the second press would come.
    RunSeconds(0.625f);
    EXPECT_FALSE(buttons->IsInvoking("balikIdle"));
    EXPECT_TRUE(animation->IsPlaying("fx_idle.anim"));
    // Checked once the earlier return is done, so a pending balikIdle could only come from this
    // call.
    buttons->PlayClip(7);  // no such button: nothing
    EXPECT_FALSE(buttons->IsInvoking("balikIdle"));
}

}  // namespace
