/*
 * Pins down the order in which the engine calls the methods of components while objects are
 * loaded, activated, disabled, reparented and destroyed. Recorder components append entries such
 * as "a.Awake" to one shared list, and a test acts, runs frames, then takes the list and compares
 * it whole. Because taking also empties the list, each comparison covers just the calls since the
 * previous one. Other tests follow Ref handles to see when objects die, or check transforms and
 * lookups directly.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

using namespace platform;
using testing_support::Calls;
using testing_support::Recorder;

// Registration under this name lets the scene JSON and AddComponent("Recorder") create the type
// from a string.
[[maybe_unused]] const bool kRecorderRegistered = (::platform::TypeRegistry::Instance().Register<Recorder>("Recorder"), true);

namespace {

class LifecycleTest : public ::testing::Test {
protected:
    // The call list outlives a single test, so entries left by an earlier one are dropped here.
    void SetUp() override { Calls().clear(); }
    Engine engine{Engine::Options{1.f / 60.f}};

    // The label is set only after AddComponent has returned, so calls made inside it cannot be
    // logged under that label. Tests that check Awake therefore add to an inactive object or load
    // the label from JSON.
    Recorder* Add(SceneObject* o, const std::string& label) {
        auto* r = o->AddComponent<Recorder>();
        r->label = label;
        return r;
    }
    // Hands over the calls logged so far and leaves an empty list behind.
    static std::vector<std::string> Take() { return std::exchange(Calls(), {}); }
};

// Loads a scene with an active parent, an active child and an inactive child.
TEST_F(LifecycleTest, SceneLoadRunsAwakeAndEnableOfAllBeforeAnyStart) {
    nlohmann::json scene = nlohmann::json::parse(R"({"objects": [
      {"name": "A", "components": [{"type": "Recorder", "fields": {"label": "a"}}],
       "children": [
         {"name": "B", "components": [{"type": "Recorder", "fields": {"label": "b"}}]},
         {"name": "C", "active": false, "components": [{"type": "Recorder", "fields": {"label": "c"}}]}
       ]},
      {"name": "D", "components": [{"type": "Recorder", "enabled": false, "fields": {"label": "d"}}]}
    ]})");
    engine.scenes().LoadFromJson("test", scene, LoadSceneMode::Single);
    // Disabled components are still created; inactive objects wait.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "d.Awake"}));

    engine.Frame();
    // Each phase finishes for all components before the next begins: both Starts, then both
    // Updates, then both LateUpdates. The disabled d takes no part.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate",
                                                "b.LateUpdate"}));

    SceneObject* c = SceneObject::Find("/A/B");
    ASSERT_NE(c, nullptr);
    // C is inactive and so out of reach of SceneObject::Find; it is reached through its parent
    // instead.
    SceneObject* inactive = engine.scenes().GetActiveScene()->FindRoot("A")->FindChild("C");
    ASSERT_NE(inactive, nullptr);
    EXPECT_EQ(SceneObject::Find("/A/C"), nullptr) << "Find skips inactive objects";
    inactive->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    engine.Frame();
    auto calls = Take();
    ASSERT_GE(calls.size(), 1u);
    // Only the first entry matters here: the late Start comes before the Updates of a and b in the
    // same frame.
    EXPECT_EQ(calls.front(), "c.Start");
}

// A component enabled during Update starts in the next frame, before its first Update.
class Activator : public Component {
public:
    Ref<SceneObject> target;
    int frame = 0;
    void Update() override {
        // The counter equals 2 just once, so the target is activated a single time, in the second
        // Update; a target already destroyed is left alone.
        if (++frame == 2 && target) {
            Calls().push_back("activate");
            target->SetActive(true);
        }
    }
};

TEST_F(LifecycleTest, ActivationDuringAFrameStartsNextFrame) {
    SceneObject* a = SceneObject::Create("activator");
    SceneObject* t = SceneObject::Create("target");
    // Deactivated before the component is added, so Awake waits for the activation and is logged
    // with the label.
    t->SetActive(false);
    Add(t, "t");
    a->AddComponent<Activator>()->target = t;
    engine.Frame();
    EXPECT_TRUE(Take().empty());
    engine.Frame();
    // Awake and OnEnable run inside SetActive, straight after "activate". The target gets no
    // LateUpdate in this frame, although that phase is still to come; Start opens the next one.
    EXPECT_EQ(Take(), (std::vector<std::string>{"activate", "t.Awake", "t.OnEnable"}));
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"t.Start", "t.Update", "t.LateUpdate"}));
}

TEST_F(LifecycleTest, DisableEnableAndDestroyOrder) {
    SceneObject* o = SceneObject::Create("o");
    Recorder* r = Add(o, "r");
    engine.Frame();
    Take();

    r->SetEnabled(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnDisable"}));
    engine.Frame();
    EXPECT_TRUE(Take().empty()) << "a disabled component gets no Update";
    r->SetEnabled(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnEnable"}));

    Ref<Recorder> ref = r;
    Ref<SceneObject> objRef = o;
    // Destroy only marks the object. The next frame still gives it Update and LateUpdate, then
    // OnDisable and OnDestroy, and after that the Refs read as null.
    Destroy(o);
    EXPECT_TRUE(ref) << "destruction waits for the end of the frame";
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.Update", "r.LateUpdate", "r.OnDisable", "r.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objRef);
    EXPECT_EQ(ref.get(), nullptr);
}

TEST_F(LifecycleTest, DestroyingAParentDestroysChildrenAndTheirRefs) {
    SceneObject* parent = SceneObject::Create("p");
    SceneObject* child = SceneObject::Create("c");
    child->transform().SetParent(&parent->transform());
    Recorder* r = Add(child, "child");
    Ref<Recorder> ref = r;
    engine.Frame();
    Take();
    Destroy(parent);
    Destroy(child);  // both asked: freed once
    engine.Frame();
    auto calls = Take();
    // The child is due for destruction twice, through its parent and by its own request, yet
    // OnDestroy must run once.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "child.OnDestroy"), 1);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForItsTime) {
    SceneObject* o = SceneObject::Create("o");
    Ref<SceneObject> ref = o;
    Destroy(o, 0.1f);  // 6 frames at 60 per second
    // Five frames are about 0.083 s, so the object must still live. The check for its end comes
    // after the seventh, about 0.117 s, which leaves room for rounding around 0.1 s.
    for (int i = 0; i < 5; ++i) engine.Frame();
    EXPECT_TRUE(ref);
    engine.Frame();
    engine.Frame();
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, ReparentingKeepsWorldPoseOrLocalValues) {
    SceneObject* parent = SceneObject::Create("p");
    parent->transform().SetPosition(Vector3(10, 0, 0));
    parent->transform().SetLocalScale(Vector3(2, 2, 2));
    SceneObject* child = SceneObject::Create("c");
    child->transform().SetPosition(Vector3(12, 0, 0));

    // With true the world pose is kept and the local values are worked out anew: the parent sits
    // at 10 with scale 2, so world x 12 becomes local (12 - 10) / 2 = 1.
    child->transform().SetParent(&parent->transform(), true);
    EXPECT_NEAR(child->transform().position().x, 12, 1e-4);
    EXPECT_NEAR(child->transform().localPosition().x, 1, 1e-4);
    EXPECT_NEAR(child->transform().lossyScale().x, 1, 1e-4);

    // With false the local values stay and the world pose follows: local x 1 without a parent is
    // world x 1, and back under the parent it is 10 + 1 * 2 = 12.
    child->transform().SetParent(nullptr, false);
    EXPECT_NEAR(child->transform().position().x, 1, 1e-4) << "local values kept";
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(child->scene(), parent->scene());

    child->transform().SetParent(&parent->transform(), false);
    EXPECT_NEAR(child->transform().position().x, 12, 1e-4);
    EXPECT_EQ(parent->transform().Find("c"), &child->transform());
    EXPECT_EQ(child->transform().GetSiblingIndex(), 0);
    // A parent cannot go under its own child.
    parent->transform().SetParent(&child->transform());
    EXPECT_EQ(parent->parent(), nullptr);
}

TEST_F(LifecycleTest, ParentingUnderInactiveObjectDisables) {
    SceneObject* off = SceneObject::Create("off");
    off->SetActive(false);
    SceneObject* o = SceneObject::Create("o");
    Add(o, "r");
    Take();
    // The object's own active flag is untouched; the inactive parent alone switches it off.
    // Activating the parent brings OnEnable again but no second Awake.
    o->transform().SetParent(&off->transform());
    EXPECT_FALSE(o->activeInHierarchy());
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnDisable"}));
    off->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnEnable"}));
}

TEST_F(LifecycleTest, BroadcastMessageReachesActiveChildrenOnly) {
    SceneObject* root = SceneObject::Create("root");
    Add(root, "root");
    SceneObject* on = SceneObject::Create("on");
    on->transform().SetParent(&root->transform());
    Add(on, "on");
    SceneObject* off = SceneObject::Create("off");
    off->transform().SetParent(&root->transform());
    Add(off, "off");
    off->SetActive(false);
    Take();
    // The result counts the components that took the message: root and on, but not the inactive
    // off. A name that no component knows gives 0 rather than an error.
    EXPECT_EQ(root->BroadcastMessage("Ping"), 2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"root.Ping", "on.Ping"}));
    EXPECT_EQ(root->BroadcastMessage("NoSuchMethod"), 0);
}

TEST_F(LifecycleTest, TagsAndLookups) {
    SceneObject* a = SceneObject::Create("a");
    a->SetTag("selected");
    SceneObject* b = SceneObject::Create("b");
    b->SetTag("selected");
    // Both objects carry the tag, and the single lookup returns a, the one created first. The list
    // lookup leaves out inactive objects, so it shrinks from 2 to 1 once b is off.
    EXPECT_EQ(SceneObject::FindWithTag("selected"), a);
    EXPECT_EQ(SceneObject::FindGameObjectsWithTag("selected").size(), 2u);
    b->SetActive(false);
    EXPECT_EQ(SceneObject::FindGameObjectsWithTag("selected").size(), 1u);
    EXPECT_EQ(a->GetComponent<Transform>(), &a->transform());
    EXPECT_NE(a->AddComponent("Recorder"), nullptr);
    // An unknown type name gives null, so callers that add components by name have to check the
    // result.
    EXPECT_EQ(a->AddComponent("NoSuchType"), nullptr);
    EXPECT_NE(a->GetComponent("Recorder"), nullptr);
}

}  // namespace
