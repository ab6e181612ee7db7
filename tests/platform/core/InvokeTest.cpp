/*
 * Checks calls that a component schedules on itself by method name, once or repeating. Describe
 * ties each name to a method of Sfx, the engine runs a due call during Frame, and the method notes
 * the frame number, so a test reads the timing as a list of frames. One engine step is 0.1 s, so a
 * delay of 0.3 s means frame 3.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"

using namespace platform;

namespace {

struct Sfx : Component {
    static void Describe(TypeInfo<Sfx>& t) { t.Method("balikinSFX", &Sfx::balikinSFX).Method("tick", &Sfx::tick); }
    std::vector<std::int64_t> restored, ticks;
    void balikinSFX() { restored.push_back(Time::frameCount()); }
    void tick() { ticks.push_back(Time::frameCount()); }
};

}  // namespace

// Runs during static initialization, so the type is registered before the first test; the comma
// expression only turns the call into a value.
[[maybe_unused]] const bool kSfxRegistered = (::platform::TypeRegistry::Instance().Register<Sfx>("Sfx"), true);

namespace {

class InvokeTest : public ::testing::Test {
protected:
    // Declared before sfx because members are built in this order, so the engine exists when the
    // object is created.
    Engine engine{Engine::Options{0.1f}};
    Sfx* sfx = SceneObject::Create("sfx")->AddComponent<Sfx>();
};

TEST_F(InvokeTest, FiresOnceAfterItsDelayAndCanBeCancelled) {
    sfx->Invoke("balikinSFX", 0.3f);
    EXPECT_TRUE(sfx->IsInvoking("balikinSFX"));
    EXPECT_FALSE(sfx->IsInvoking("tick"));
    for (int i = 0; i < 5; ++i) engine.Frame();
    EXPECT_EQ(sfx->restored, (std::vector<std::int64_t>{3}));
    EXPECT_FALSE(sfx->IsInvoking());

    sfx->Invoke("balikinSFX", 0.2f);
    sfx->CancelInvoke("balikinSFX");
    for (int i = 0; i < 5; ++i) engine.Frame();
    EXPECT_EQ(sfx->restored.size(), 1u);
}

TEST_F(InvokeTest, RepeatingUntilCancelled) {
    sfx->InvokeRepeating("tick", 0.1f, 0.2f);
    for (int i = 0; i < 6; ++i) engine.Frame();
    // First after 0.1 s, then every 0.2 s. The next call would fall in frame 7, the first of the
    // two frames run after the cancel.
    EXPECT_EQ(sfx->ticks, (std::vector<std::int64_t>{1, 3, 5}));
    sfx->CancelInvoke();
    engine.Frame();
    engine.Frame();
    EXPECT_EQ(sfx->ticks.size(), 3u);
}

TEST_F(InvokeTest, SurvivesDeactivationAndDiesWithTheComponent) {
    sfx->Invoke("balikinSFX", 0.2f);
    sfx->gameObject().SetActive(false);
    for (int i = 0; i < 3; ++i) engine.Frame();
    EXPECT_EQ(sfx->restored.size(), 1u) << "delayed actions survive deactivation";

    sfx->gameObject().SetActive(true);
    Ref<Sfx> ref = sfx;
    sfx->Invoke("balikinSFX", 0.5f);
    // The pending call was due in 0.5 s; the nine frames that follow go well past that time.
    Destroy(sfx);
    engine.Frame();
    EXPECT_FALSE(ref);
    for (int i = 0; i < 8; ++i) engine.Frame();  // must not call into freed memory
}

TEST_F(InvokeTest, UnknownMethodIsAnErrorAndSchedulesNothing) {
    ScopedLogCapture log;
    sfx->Invoke("nope", 0.1f);
    EXPECT_FALSE(sfx->IsInvoking());
    EXPECT_EQ(log->Texts(LogLevel::Error).size(), 1u);
}

}  // namespace
