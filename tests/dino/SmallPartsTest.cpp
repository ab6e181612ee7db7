// The tap counter and the diagnostics components.
#include <string>

#include <gtest/gtest.h>

#include "DinoTest.h"
#include "dino/hitTest.h"
#include "dino/pakeRim.h"
#include "platform/graphics/MeshRenderer.h"
#include "ui/mainCtrl.h"
#include "dino/shadSwtch.h"
#include "dino/tCeuh.h"
#include "platform/core/SceneObject.h"

namespace {

using platform::SceneObject;

// The counter sits on its own object and swaps two others, so the tests read the result from which
// of the pair is active. The idle object starts active and the other one inactive.
class TapCounterTest : public dino_test::DinoTest {
protected:
    TapCounterTest() {
        SceneObject* model = SceneObject::Create("model");
        idle = SceneObject::Create("idle");
        other = SceneObject::Create("mceuh");
        other->SetActive(false);
        counter = model->AddComponent<tCeuh>();
        counter->idle = idle;
        counter->mceuh = other;
    }
    // Taps `n` times, `gap` seconds apart.
    void Taps(int n, float gap) {
        // Press and release fall in the same frame, and the gap runs after each tap, the last one
        // included. After Taps(15, 0.5f) half a second has already passed.
        for (int i = 0; i < n; ++i) {
            counter->OnPress();
            counter->OnRelease();
            RunSeconds(gap);
        }
    }
    tCeuh* counter = nullptr;
    SceneObject *idle = nullptr, *other = nullptr;
};

// 21 taps must change nothing and one more must swap the pair, which pins the limit from both
// sides.
TEST_F(TapCounterTest, TheTwentySecondQuickTapSwapsTheIdleObject) {
    Taps(21, 0.5f);
    EXPECT_TRUE(idle->activeSelf());
    EXPECT_FALSE(other->activeSelf());
    Taps(1, 0.5f);
    EXPECT_FALSE(idle->activeSelf());
    EXPECT_TRUE(other->activeSelf());
    EXPECT_EQ(counter->count, 0) << "the count starts again";
}

TEST_F(TapCounterTest, APauseOrADragOffBreaksTheRun) {
    Taps(15, 0.5f);
    // Time alone clears the count: no further tap is made before the check.
    RunSeconds(0.25f);  // 0.75 s since the last tap
    EXPECT_EQ(counter->count, 0);
    // These 21 taps leave the count one short of the swap. If the dragged press counted, the pair
    // would swap at its release. If it cleared the count, the single tap that follows would not be
    // enough.
    Taps(21, 0.5f);
    counter->OnPress();
    counter->OnDragOff();
    counter->OnRelease();  // disarmed: not a tap
    EXPECT_TRUE(idle->activeSelf());
    Taps(1, 0.5f);
    EXPECT_FALSE(idle->activeSelf());
}

TEST(HitSideTest, TheHitPointNamesItsSide) {
    struct Case {
        float x, y;
        const char* side;
    };
    // Beside points far out on one side, the table has close ones: (0.1, 0.29) still belongs to
    // the left, while (0.9, 0.31) belongs to the top although its x is much the larger.
    const Case cases[] = {
        {-1, 0, "dari sisi kiri"},  {0.1f, 0.29f, "dari sisi kiri"}, {1, -0.2f, "dari sisi kanan"},
        {0, -1, "dari sisi bawah"}, {0.2f, 0, "dari sisi bawah"},    {0, 0.5f, "dari sisi atas"},
        {0.9f, 0.31f, "dari sisi atas"},
    };
    for (const Case& c : cases) {
        const char* got = hitTest::SideOf(c.x, c.y);
        // SideOf can return null, so the test stops here with the coordinates rather than going on
        // to compare strings.
        ASSERT_NE(got, nullptr) << c.x << "," << c.y;
        EXPECT_STREQ(got, c.side) << c.x << "," << c.y;
    }
    EXPECT_EQ(hitTest::SideOf(0.2f, 0.2f), nullptr) << "a point on the lines between the sides names none";
}

class ShadowSwitchTest : public dino_test::DinoTest {};

TEST_F(ShadowSwitchTest, EveryMiddleButtonReleaseLogsANumberFromZeroToThree) {
    SceneObject::Create("shadows")->AddComponent<shadSwtch>();
    for (int i = 0; i < 12; ++i) {
        // Down and up get a frame each, so that the release is seen as a change of its own. One
        // warning per release makes 12 lines, and any of the four numbers is accepted in any
        // order.
        engine.input().QueueMouseButton(2, true);
        engine.Frame();
        engine.input().QueueMouseButton(2, false);
        engine.Frame();
    }
    const auto lines = log->Texts(platform::LogLevel::Warning);
    ASSERT_EQ(lines.size(), 12u);
    for (const std::string& l : lines) EXPECT_TRUE(l == "0" || l == "1" || l == "2" || l == "3") << l;
}

class RimTest : public dino_test::DinoTest {
protected:
    // onBook is static and outlives the fixture, so it is cleared here and again in the
    // destructor. Otherwise the test that sets it would switch off the swap for later ones.
    RimTest() {
        SceneObject* model = SceneObject::Create("model");
        renderer = model->AddComponent<platform::MeshRenderer>();
        normal = std::make_shared<platform::Material>("Standard");
        rim = std::make_shared<platform::Material>("Rim");
        // The renderer starts with the same pointer that matsNorm lists. The checks compare
        // pointers, so a swap has to hand over these very materials.
        renderer->SetSharedMaterial(normal);
        auto* r = model->AddComponent<pakeRim>();
        r->target = renderer;
        r->matsNorm = {normal};
        r->matsRim = {rim};
        mainCtrl::onBook = false;
    }
    ~RimTest() override { mainCtrl::onBook = false; }
    // Middle-button releases, `gap` seconds apart.
    void Releases(int n, float gap) {
        for (int i = 0; i < n; ++i) {
            engine.input().QueueMouseButton(2, true);
            engine.Frame();
            engine.input().QueueMouseButton(2, false);
            engine.Frame();
            RunSeconds(gap);
        }
    }
    platform::MeshRenderer* renderer = nullptr;
    std::shared_ptr<platform::Material> normal, rim;
};

TEST_F(RimTest, ThreeQuickReleasesSwapTheMaterialAndAPauseStartsTheCountAgain) {
    // The third release does the swap, and the log shows the running count with no "done" after
    // it.
    Releases(3, 0.25f);
    EXPECT_EQ(renderer->sharedMaterial(), rim);
    EXPECT_EQ(log->Texts(platform::LogLevel::Warning), (std::vector<std::string>{"1", "2", "3"}));
    log->Clear();
    // A whole second lets the count run out each time, which logs "done", so the next release is
    // number 1 again and three is not reached.
    Releases(2, 1);
    EXPECT_EQ(renderer->sharedMaterial(), rim) << "too slow";
    EXPECT_EQ(log->Texts(platform::LogLevel::Warning), (std::vector<std::string>{"1", "done", "1", "done"}));
    Releases(3, 0.25f);
    EXPECT_EQ(renderer->sharedMaterial(), normal) << "and back";
    // With the flag set, the releases must not even be counted, hence the check that the log stays
    // empty.
    mainCtrl::onBook = true;
    log->Clear();
    Releases(3, 0.25f);
    EXPECT_EQ(renderer->sharedMaterial(), normal) << "ignored while the book is open";
    EXPECT_TRUE(log->Texts().empty());
}

}  // namespace
