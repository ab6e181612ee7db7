/*
 * Checks the life of a singleton component: creation on first access from an object template,
 * survival across scene loads, removal of a second copy, and a bare object where no template
 * exists. Both probe types are registered by name during static initialisation, before a test
 * runs. A static counter in one of them shows how many instances really set themselves up.
 */
#include <gtest/gtest.h>

#include "FoundationTest.h"
#include "foundation/MonoSingleton.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace {

class ProbeSingleton : public TesselKit::MonoSingleton<ProbeSingleton> {
public:
    static void Describe(platform::TypeInfo<ProbeSingleton>& t) {
        t.Base<TesselKit::MonoSingleton<ProbeSingleton>>().Field("label", &ProbeSingleton::label);
    }
    std::string label;
    // Shared by all instances, so a duplicate that sets itself up would raise it to 2.
    static inline int setups = 0;

protected:
    void SingletonAwake() override { ++setups; }
};

// No template exists for this one.
class OrphanSingleton : public TesselKit::MonoSingleton<OrphanSingleton> {
public:
    static void Describe(platform::TypeInfo<OrphanSingleton>& t) { t.Base<TesselKit::MonoSingleton<OrphanSingleton>>(); }
};

}  // namespace

// The comma expression calls Register for its effect and yields true, which gives the constant a
// value and the call a place to run at start-up.
[[maybe_unused]] const bool kProbeSingletonRegistered = (::platform::TypeRegistry::Instance().Register<ProbeSingleton>("ProbeSingleton"), true);
[[maybe_unused]] const bool kOrphanSingletonRegistered = (::platform::TypeRegistry::Instance().Register<OrphanSingleton>("OrphanSingleton"), true);

namespace {

class MonoSingletonTest : public foundation_test::SceneTest {
protected:
    // The counter outlives a test, so checks for exactly 1 need it set back.
    MonoSingletonTest() { ProbeSingleton::setups = 0; }
};

TEST_F(MonoSingletonTest, MadeOnceFromItsTemplateAndKeptAcrossLoads) {
    ProbeSingleton* first = ProbeSingleton::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->label, "from template");
    EXPECT_EQ(ProbeSingleton::Instance(), first);
    EXPECT_EQ(ProbeSingleton::setups, 1);

    // The load is only requested here and takes effect in the frame that follows.
    engine.scenes().LoadScene("second");
    engine.Frame();
    EXPECT_EQ(ActiveScene(), "second");
    EXPECT_EQ(ProbeSingleton::Instance(), first) << "the singleton survives the scene load";
    // Living in the persistent scene is what keeps the object when the active scene is replaced.
    EXPECT_EQ(first->gameObject().scene(), &engine.scenes().persistentScene());
}

TEST_F(MonoSingletonTest, ASecondCopyInALoadedSceneRemovesItself) {
    ProbeSingleton* first = ProbeSingleton::Instance();
    engine.scenes().LoadScene("third");
    engine.Frame();
    engine.Frame();
    EXPECT_EQ(ProbeSingleton::Instance(), first);
    EXPECT_EQ(platform::SceneObject::Find("ProbeCopy"), nullptr) << "the copy's whole object is gone";
    EXPECT_NE(platform::SceneObject::Find("ThirdThing"), nullptr);
    EXPECT_EQ(ProbeSingleton::setups, 1) << "only the kept copy sets itself up";
}

TEST_F(MonoSingletonTest, DestroyOnLoadLetsItGoWithTheScene) {
    ProbeSingleton* first = ProbeSingleton::Instance();
    first->destroyOnLoad = true;
    // The flag is read when the component is created; a new one made with it set stays in its scene.
    platform::Destroy(&first->gameObject());
    // Lets the destroyed singleton go first, so that the new one is not taken for a second copy.
    engine.Frame();
    auto* obj = platform::SceneObject::Create("Scene-bound");
    // The component wakes only when its object is activated, which leaves room to set the flag
    // before it is read.
    obj->SetActive(false);
    auto* bound = obj->AddComponent<ProbeSingleton>();
    bound->destroyOnLoad = true;
    obj->SetActive(true);
    EXPECT_EQ(ProbeSingleton::Instance(), bound);
    engine.scenes().LoadScene("second");
    engine.Frame();
    EXPECT_EQ(platform::SceneObject::Find("Scene-bound"), nullptr);
}

TEST_F(MonoSingletonTest, MissingTemplateLogsAndStandsInWithABareObject) {
    OrphanSingleton* orphan = OrphanSingleton::Instance();
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->gameObject().name(), "OrphanSingleton");
    EXPECT_TRUE(log->Contains("No usable object template !TesselKit/Prefab/OrphanSingleton for OrphanSingleton; using a bare object"));
    EXPECT_EQ(OrphanSingleton::Instance(), orphan);
}

}  // namespace
