/*
 * Tests for the Animation component on a scene object, with engine frames of a fixed length. They
 * cover automatic play, cross-fading, stopping, short clip names and unknown names. Most clips
 * hold the object at a constant x, so the position shows directly how much weight each clip has,
 * while a ramp from 0 to 1 shows how far play time has come.
 */
#include <gtest/gtest.h>

#include "platform/animation/Animation.h"
#include "platform/animation/AnimationTestSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"

using namespace platform;
using namespace platform::testing;

namespace {

class AnimationTest : public ::testing::Test {
protected:
    // The clips are assigned before the first frame, so the default clip is already in place when
    // the component starts to play by itself.
    void SetUp() override {
        rex = SceneObject::Create("Rex");
        anim = rex->AddComponent<Animation>();
        anim->clip = HoldX("tyrannosaurus_idle", 2, 1, true);
        anim->clips = {HoldX("tyrannosaurus_roar", 6, 1, false), RampX("ramp", 1, false)};
    }
    float X() const { return rex->transform().localPosition().x; }
    // 0.125 s is exact in binary, so times add up without rounding: 8 frames are exactly 1 s.
    Engine engine{Engine::Options{0.125f}};
    SceneObject* rex = nullptr;
    Animation* anim = nullptr;
};

TEST_F(AnimationTest, PlaysItsDefaultClipAutomaticallyAndLoopsIt) {
    // 20 frames are 2.5 s, well past the 1 s length of the idle clip, so it plays on only because
    // it loops.
    for (int i = 0; i < 20; ++i) engine.Frame();
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_TRUE(anim->IsPlaying("tyrannosaurus_idle"));
    EXPECT_FALSE(anim->IsPlaying("tyrannosaurus_roar"));
    EXPECT_FLOAT_EQ(X(), 2);
    EXPECT_EQ(anim->ClipNames(), (std::vector<std::string>{"tyrannosaurus_idle", "tyrannosaurus_roar", "ramp"}));
}

TEST_F(AnimationTest, CrossFadeBlendsLinearlyThenTheOthersStop) {
    engine.Frame();
    anim->CrossFade("tyrannosaurus_roar", 0.5f);
    // The fade of 0.5 s takes 4 frames, so the roar has weights of 0.25, 0.5 and 0.75 here and x
    // is 3, 4 and 5, on the way from 2 to 6.
    for (int i = 1; i <= 3; ++i) {
        engine.Frame();
        EXPECT_NEAR(X(), 2 + 4 * 0.25f * i, 1e-5) << "weights of the two clips sum to 1";
        EXPECT_TRUE(anim->IsPlaying("tyrannosaurus_idle"));
    }
    engine.Frame();
    EXPECT_FLOAT_EQ(X(), 6);
    EXPECT_FALSE(anim->IsPlaying("tyrannosaurus_idle")) << "faded out to nothing, it stops";
    EXPECT_TRUE(anim->IsPlaying("tyrannosaurus_roar"));
    // The roar plays once: 1 s after it started nothing plays any more.
    for (int i = 0; i < 4; ++i) engine.Frame();
    // Four frames of fading and these four make 8 * 0.125 = 1 s, the length of the roar.
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FLOAT_EQ(X(), 6) << "the last pose stays";
}

TEST_F(AnimationTest, PlayStopsTheOthersAndDoesNotRewindARunningClip) {
    anim->Play("ramp");
    engine.Frame();
    engine.Frame();
    EXPECT_FLOAT_EQ(X(), 0.25f);
    // Had this rewound the clip, the next frame would show 0.125 instead of 0.375.
    anim->Play("ramp");
    engine.Frame();
    EXPECT_FLOAT_EQ(X(), 0.375f);
    // Changed on the running state, 0.375 s into the clip. The ten frames below go past its end,
    // where a clip that plays once would stop.
    anim->GetState("ramp")->wrapMode = WrapMode::ClampForever;
    for (int i = 0; i < 10; ++i) engine.Frame();
    EXPECT_TRUE(anim->IsPlaying("ramp")) << "clamped clips keep playing at their end";
    EXPECT_FLOAT_EQ(X(), 1);
    anim->Stop();
    EXPECT_FALSE(anim->isPlaying());
}

TEST_F(AnimationTest, PrefixedModelClipsAnswerToTheirShortNames) {
    anim->CrossFade("roar", 0.25f);
    // Two frames cover the whole fade of 0.25 s.
    engine.Frame();
    engine.Frame();
    EXPECT_TRUE(anim->IsPlaying("tyrannosaurus_roar"));
    EXPECT_FLOAT_EQ(anim->GetClip("roar")->length, 1);
}

TEST_F(AnimationTest, UnknownClipWarnsOnceAndChangesNothing) {
    engine.Frame();
    ScopedLogCapture log;
    EXPECT_FALSE(anim->Play("dance"));
    anim->CrossFade("dance", 1);
    EXPECT_FALSE(anim->IsPlaying("dance"));
    // Play and CrossFade both asked for the missing clip, yet only one warning is logged.
    EXPECT_EQ(log->Texts(LogLevel::Warning), (std::vector<std::string>{"Animation on Rex: no clip \"dance\""}));
    EXPECT_TRUE(anim->IsPlaying("tyrannosaurus_idle"));
}

}  // namespace
