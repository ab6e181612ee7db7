/*
 * Drives tweens through an engine that advances 0.1 s per Frame() and checks the values they
 * write. Each tween reads and writes a test's local variable through a getter and a setter, so a
 * duration of 0.5 s means five frames. The tests cover single values, easing curves, typed text,
 * sequences and loops, and then the ways a tween ends: by completing, by Kill() or with its target
 * object.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/Tween.h"

using namespace platform;

namespace {

// The engine is new for each test, and the exact ActiveCount() checks hold only if no other test's
// tween is still counted. The lambdas capture locals by reference, so no frame may run once those
// locals are gone.
class TweenTest : public ::testing::Test {
protected:
    Engine engine{Engine::Options{0.1f}};
};

TEST_F(TweenTest, ValueReachesItsEndAtTheDurationAndCompletes) {
    float x = 0;
    int completed = 0;
    // Linear from 0 to 10 in five frames adds 2 a frame: 2 after the first, 8 after the fourth, 10
    // after the fifth.
    auto t = Tweens::To<float>([&] { return x; }, [&](const float& v) { x = v; }, 10.f, 0.5f);
    t->SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    engine.Frame();
    EXPECT_NEAR(x, 2, 1e-4);
    for (int i = 0; i < 3; ++i) engine.Frame();
    EXPECT_NEAR(x, 8, 1e-4);
    engine.Frame();
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t->IsActive());
    // One frame past the end shows that the callback does not run again.
    engine.Frame();
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, EasingTable) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // Values easy to work out by hand, such as InOutQuad at 0.25: 2 * 0.25 * 0.25 = 0.125.
    const std::vector<Case> cases = {
        {Ease::Linear, 0.25f, 0.25f}, {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::InSine, 0.5f, 0.29289322f},
        {Ease::InQuad, 0.5f, 0.25f},  {Ease::OutQuad, 0.5f, 0.75f},       {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f}, {Ease::OutBounce, 1.f, 1.f},      {Ease::OutBack, 0.f, 0.f},
    };
    for (const auto& c : cases) EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5) << static_cast<int>(c.ease);
    // Inside each curve (every bounce of OutBounce); the numbers are the curves' textbook
    // formulas evaluated in double precision.
    const std::vector<Case> inside = {
        {Ease::InSine, 0.3f, 0.1089935f},     {Ease::InSine, 0.7f, 0.5460095f},
        {Ease::OutSine, 0.3f, 0.4539905f},    {Ease::OutSine, 0.7f, 0.8910065f},
        {Ease::InOutSine, 0.3f, 0.2061074f},  {Ease::InOutSine, 0.7f, 0.7938926f},
        {Ease::InQuad, 0.3f, 0.09f},          {Ease::OutQuad, 0.7f, 0.91f},
        {Ease::InOutQuad, 0.3f, 0.18f},       {Ease::InOutQuad, 0.7f, 0.82f},
        {Ease::InCubic, 0.7f, 0.343f},        {Ease::OutCubic, 0.3f, 0.657f},
        {Ease::InOutCubic, 0.3f, 0.108f},     {Ease::InOutCubic, 0.7f, 0.892f},
        {Ease::InBack, 0.3f, -0.0801995f},    {Ease::InBack, 0.7f, 0.0928677f},
        {Ease::OutBack, 0.3f, 0.9071323f},    {Ease::OutBack, 0.7f, 1.0801995f},
        {Ease::OutBounce, 0.2f, 0.3025f},     {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 0.8f, 0.94f},       {Ease::OutBounce, 0.95f, 0.9845312f},
        {Ease::OutElastic, 0.3f, 0.875f},     {Ease::OutElastic, 0.7f, 1.0039062f},
    };
    for (const auto& c : inside)
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5) << static_cast<int>(c.ease) << " at " << c.t;
    // Whatever a curve does in between, it must start at 0 and finish at 1, or a tween would jump
    // at its start or miss its target.
    for (Ease e : {Ease::Linear, Ease::OutSine, Ease::InOutCubic, Ease::OutElastic, Ease::InBack}) {
        EXPECT_NEAR(EaseValue(e, 0), 0, 1e-6);
        EXPECT_NEAR(EaseValue(e, 1), 1, 1e-6);
    }
}

TEST_F(TweenTest, TextTweenTypesTheTargetOverTheStart) {
    std::string label = "abcdef";
    // Three characters in 0.3 s make one per frame. Until the end, the untyped rest of the old
    // label stays visible behind them.
    auto t = Tweens::ToText([&] { return label; }, [&](const std::string& s) { label = s; }, "XYZ", 0.3f);
    engine.Frame();
    EXPECT_EQ(label, "Xbcdef");
    engine.Frame();
    EXPECT_EQ(label, "XYcdef");
    engine.Frame();
    EXPECT_EQ(label, "XYZ") << "at the end the label is the target alone";
    // Code points, not bytes.
    std::string jp;
    // The returned handle is dropped here, yet the next frame still advances the tween: a running
    // tween does not depend on the caller keeping it.
    Tweens::ToText([&] { return jp; }, [&](const std::string& s) { jp = s; }, "\xe3\x81\x82\xe3\x81\x84", 0.2f);
    engine.Frame();
    EXPECT_EQ(jp, "\xe3\x81\x82");
}

TEST_F(TweenTest, LoopingSequenceOfTwoTextTweensAndKillWithoutCompleting) {
    std::string label = "";
    auto seq = Tweens::NewSequence();
    // Each part lasts 0.7 s, or seven frames, so one loop takes 14 frames and the 28 below cover
    // two loops.
    seq->Append(Tweens::ToText([&] { return label; }, [&](const std::string& s) { label = s; }, "Loading", 0.7f));
    seq->Append(Tweens::ToText([&] { return label; }, [&](const std::string& s) { label = s; }, "", 0.7f));
    seq->SetLoops(-1);
    seq->Play();
    EXPECT_EQ(Tweens::ActiveCount(), 1u) << "the parts belong to the sequence";
    std::vector<std::string> seen;
    for (int i = 0; i < 28; ++i) {
        engine.Frame();
        seen.push_back(label);
    }
    // Entry i is the label after i + 1 frames: 6 ends the first part, 13 ends the second, and 14
    // and 20 repeat 0 and 6 one loop later.
    EXPECT_EQ(seen[0], "L");
    EXPECT_EQ(seen[6], "Loading");
    EXPECT_EQ(seen[13], "");
    EXPECT_EQ(seen[14], "L") << "the loop starts again";
    EXPECT_EQ(seen[20], "Loading");
    seq->Kill();
    // A copy, because a further write would change label itself.
    const std::string stopped = label;
    engine.Frame();
    EXPECT_EQ(label, stopped) << "a killed sequence does not jump to its end";
    EXPECT_FALSE(seq->IsComplete());
}

TEST_F(TweenTest, ColourAndVectorTweensAndLoopsCount) {
    Color c = Color::white;
    Vector3 p;
    auto tc = Tweens::To<Color>([&] { return c; }, [&](const Color& v) { c = v; }, Color::red, 0.2f);
    tc->SetEase(Ease::Linear);
    auto tp = Tweens::To<Vector3>([&] { return p; }, [&](const Vector3& v) { p = v; }, Vector3(2, 0, 0), 0.2f);
    // Two loops of two frames each: p.x goes 1, 2, 1, 2 and the tween is inactive after the fourth
    // frame, while the colour tween is done after the second.
    tp->SetEase(Ease::Linear).SetLoops(2);
    engine.Frame();
    EXPECT_NEAR(c.g, 0.5f, 1e-4);
    EXPECT_NEAR(p.x, 1, 1e-4);
    engine.Frame();
    EXPECT_EQ(c, Color::red);
    EXPECT_NEAR(p.x, 2, 1e-4);
    engine.Frame();
    EXPECT_NEAR(p.x, 1, 1e-4) << "second loop restarts from the start";
    engine.Frame();
    EXPECT_FALSE(tp->IsActive());
}

TEST_F(TweenTest, TweensDieWithTheirTargetAndKillByTarget) {
    SceneObject* o = SceneObject::Create("target");
    float x = 0, y = 0;
    auto a = Tweens::To<float>([&] { return x; }, [&](const float& v) { x = v; }, 1.f, 1.f);
    a->SetTarget(o);
    auto b = Tweens::To<float>([&] { return y; }, [&](const float& v) { y = v; }, 1.f, 1.f);
    b->SetTarget(o);
    engine.Frame();
    // Kill() by target returns how many tweens it ended, here both a and b.
    EXPECT_EQ(Tweens::Kill(o), 2);
    Destroy(o);
    engine.Frame();
    EXPECT_EQ(Tweens::ActiveCount(), 0u);

    SceneObject* o2 = SceneObject::Create("t2");
    float z = 0;
    Tweens::To<float>([&] { return z; }, [&](const float& v) { z = v; }, 1.f, 1.f)->SetTarget(o2);
    engine.Frame();
    Destroy(o2);
    engine.Frame();  // the object goes at the end of this frame
    // Taken only after that frame, since the tween may still write while its target exists.
    const float before = z;
    engine.Frame();
    engine.Frame();
    EXPECT_FLOAT_EQ(z, before) << "no writes after the target is gone";
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, KillCompletingJumpsToTheEnd) {
    float x = 0;
    int done = 0;
    auto t = Tweens::To<float>([&] { return x; }, [&](const float& v) { x = v; }, 5.f, 2.f);
    t->OnComplete([&] { ++done; });
    engine.Frame();
    // Kill(true) writes the end value and runs the callback within the call, with no further
    // frame, though only 0.1 s of the 2 s has passed.
    t->Kill(true);
    EXPECT_FLOAT_EQ(x, 5);
    EXPECT_EQ(done, 1);
}

}  // namespace
