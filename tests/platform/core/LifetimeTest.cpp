// Destruction from inside callbacks, delayed destruction and scene unloads: every case records
// the callbacks it causes, then runs on past its delays so that a stale entry would be touched.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "Recorder.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"

using namespace platform;
using testing_support::Calls;
using testing_support::Recorder;

namespace {

// Add sets this just before AddComponent, which takes no constructor arguments, and the next Actor
// built takes it.
std::string gNextLabel = "?";

// A recorder of the enable and destroy calls that can act from its OnDestroy.
class Actor : public Recorder {
public:
    // The exchange puts "?" back, so an Actor that a scene file builds later cannot pick up the
    // label of an earlier Add; its own label then comes from the file's fields.
    Actor() { label = std::exchange(gNextLabel, "?"); }  // known already in Awake
    static void Describe(TypeInfo<Actor>& t) { t.Base<Recorder>().Method("Later", &Actor::Later); }
    std::function<void(Actor&)> onDestroy;
    // The per-frame callbacks stay silent. A survivor such as "keep" or "Spawned" can then live
    // through the 60 later frames without adding an entry to a list that must stay empty.
    void Start() override {}
    void Update() override {}
    void LateUpdate() override {}
    // The entry is written before the hook runs, so whatever the hook causes comes after it in the
    // list: "a.OnDestroy", then "s.Awake".
    void OnDestroy() override {
        Recorder::OnDestroy();
        if (onDestroy) onDestroy(*this);
    }
    // Invoke finds this by the name given in Describe. A delayed call that outlived its component
    // would leave a ".Later" entry in a later frame.
    void Later() { Calls().push_back(label + ".Later"); }
    // Reads the component on each resume, as member routines do.
    Routine Ticks() {
        for (;;) {
            // The wait comes before the first entry, so starting the routine records nothing and
            // the first ".tick" belongs to the next frame.
            co_await NextFrame();
            Calls().push_back(label + ".tick");
        }
    }
};

// The label has to be set before AddComponent, because Awake and OnEnable run inside that call and
// already record it. The object owns the returned component.
Actor* Add(SceneObject* o, const std::string& label) {
    gNextLabel = label;
    return o->AddComponent<Actor>();
}

// The new object is moved under the parent, so destroying the parent also takes it down, with the
// parent's callbacks first.
SceneObject* Child(SceneObject* parent, const std::string& name) {
    SceneObject* c = SceneObject::Create(name);
    c->transform().SetParent(&parent->transform(), false);
    return c;
}

// A scene "a": root A with actor a and its child B with actor b, then root Z with actor z.
void LoadSceneA(Engine& engine) {
    // Both labels and hierarchy come from the JSON, and the type name "Actor" is resolved through
    // the registration at the end of the file. Single mode replaces the scenes loaded before.
    engine.scenes().LoadFromJson("a", nlohmann::json::parse(R"({"objects": [
      {"name": "A", "components": [{"type": "Actor", "fields": {"label": "a"}}],
       "children": [{"name": "B", "components": [{"type": "Actor", "fields": {"label": "b"}}]}]},
      {"name": "Z", "components": [{"type": "Actor", "fields": {"label": "z"}}]}]})"),
                                 LoadSceneMode::Single);
}

// The path must name an existing object that has an Actor, since the result of Find is used
// without a check.
Actor* ActorOf(const std::string& path) { return SceneObject::Find(path)->GetComponent<Actor>(); }

// Loading this in Single mode unloads the old scene and adds no callbacks of its own, so the
// entries recorded come from the unload.
const nlohmann::json kEmptyScene = nlohmann::json::parse(R"({"objects": []})");

// One row of the table. Each act clears Calls after its set-up, so the expected list starts with
// the destruction itself.
struct Case {
    const char* name;
    std::function<void(Engine&)> act;  // runs before the first frame
    std::vector<std::string> calls;    // callbacks of that frame (after the set-up's own)
    // Compared after the later frames too, in exact order, so a warning raised by a stale entry
    // would also fail the case.
    std::vector<std::string> warnings;
    bool spawns = false;  // an object "Spawned" lives on afterwards
};

// The expected lists share one pattern: a destroyed object first gets OnDisable through its whole
// subtree, parent before child, and then OnDestroy in the same order. A scene unload finishes one
// root before the next, so z.OnDisable comes after b.OnDestroy.
const Case kCases[] = {
    {"delayed child, then its parent at once",
     [](Engine&) {
         SceneObject* p = SceneObject::Create("P");
         Add(p, "p");
         SceneObject* c = Child(p, "C");
         Add(c, "c");
         Calls().clear();
         // This entry is still pending when the parent takes the child down in the first frame. It
         // falls due about 30 frames later, when the child is long gone.
         Destroy(c, 0.5f);
         Destroy(p);
     },
     {"p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"},
     {}},
    {"delayed object, then a scene load unloads it",
     [](Engine& engine) {
         LoadSceneA(engine);
         // The unload removes B well before the half second is over, so b must be called back by
         // the unload and not again by the delay.
         Destroy(SceneObject::Find("/A/B"), 0.5f);
         Calls().clear();
         engine.scenes().LoadFromJson("b", kEmptyScene, LoadSceneMode::Single);
     },
     {"a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy", "z.OnDisable", "z.OnDestroy"},
     {}},
    {"one component destroyed twice in a frame",
     [](Engine&) {
         SceneObject* o = SceneObject::Create("O");
         Actor* a = Add(o, "a");
         // A second component that nobody destroys. Its absence from the expected list shows that
         // only the marked one goes.
         Add(o, "keep");
         Calls().clear();
         // Three requests give one pair of callbacks. The delayed one falls due about 12 frames
         // later (0.2 s at 60 frames a second), after the component is freed.
         Destroy(a);
         Destroy(a);
         Destroy(a, 0.2f);
     },
     {"a.OnDisable", "a.OnDestroy"},
     {}},
    {"OnDestroy of a component destroys its own object",
     [](Engine&) {
         SceneObject* o = SceneObject::Create("O");
         Actor* a = Add(o, "a");
         Add(o, "b");
         // The object is marked while its component is already being torn down. Both steps finish
         // in the same frame, and a gets no second round of callbacks although it belongs to the
         // object.
         a->onDestroy = [](Actor& self) { Destroy(&self.gameObject()); };
         Calls().clear();
         Destroy(a);
     },
     {"a.OnDisable", "a.OnDestroy", "b.OnDisable", "b.OnDestroy"},
     {}},
    {"OnDestroy of an object destroys that object again",
     [](Engine&) {
         SceneObject* o = SceneObject::Create("O");
         Add(o, "a")->onDestroy = [](Actor& self) { Destroy(&self.gameObject()); };
         Calls().clear();
         Destroy(o);
     },
     {"a.OnDisable", "a.OnDestroy"},
     {}},
    {"OnDestroy destroys a child and a component of the object being destroyed",
     [](Engine&) {
         SceneObject* p = SceneObject::Create("P");
         Actor* a = Add(p, "a");
         Actor* q = Add(p, "q");
         SceneObject* c = Child(p, "C");
         Add(c, "c");
         // The hook holds Refs, which read as empty once their target is freed, where raw pointers
         // would dangle.
         Ref<SceneObject> child = c;
         Ref<Actor> sibling = q;
         // When a.OnDestroy runs, q and c have had OnDisable but not yet OnDestroy. Destroying
         // them again here must neither repeat a callback nor change the order.
         a->onDestroy = [child, sibling](Actor&) {
             Destroy(child.get());
             Destroy(sibling.get());
         };
         Calls().clear();
         Destroy(p);
     },
     {"a.OnDisable", "q.OnDisable", "c.OnDisable", "a.OnDestroy", "q.OnDestroy", "c.OnDestroy"},
     {}},
    {"OnDestroy creates an object while its scene is replaced",
     [](Engine& engine) {
         LoadSceneA(engine);
         // The hook runs in the middle of the unload, so s.Awake and s.OnEnable stand between
         // a.OnDestroy and b.OnDestroy. No s.OnDisable follows, because the new object survives.
         ActorOf("/A")->onDestroy = [](Actor&) { Add(SceneObject::Create("Spawned"), "s"); };
         Calls().clear();
         engine.scenes().LoadFromJson("b", kEmptyScene, LoadSceneMode::Single);
     },
     {"a.OnDisable", "b.OnDisable", "a.OnDestroy", "s.Awake", "s.OnEnable", "b.OnDestroy", "z.OnDisable",
      "z.OnDestroy"},
     {},
     true},
    {"OnDestroy creates an object while its additive scene unloads",
     [](Engine& engine) {
         engine.scenes().LoadFromJson("stays", kEmptyScene, LoadSceneMode::Single);
         engine.scenes().LoadFromJson("a", nlohmann::json::parse(R"({"objects": [
           {"name": "A", "components": [{"type": "Actor", "fields": {"label": "a"}}]}]})"),
                                      LoadSceneMode::Additive);
         // Makes the scene about to unload the active one, so the hook creates its object while
         // the active scene is going away; "stays" is left to hold it.
         engine.scenes().SetActiveScene(engine.scenes().GetSceneByName("a"));
         ActorOf("/A")->onDestroy = [](Actor&) { Add(SceneObject::Create("Spawned"), "s"); };
         Calls().clear();
         engine.scenes().UnloadSceneAsync("a");
     },
     {"a.OnDisable", "a.OnDestroy", "s.Awake", "s.OnEnable"},
     {},
     true},
    {"a routine started through a Ref in a child's OnDestroy",
     [](Engine&) {
         SceneObject* p = SceneObject::Create("P");
         Ref<Actor> parent = Add(p, "p");
         Add(Child(p, "C"), "c")->onDestroy = [parent](Actor& self) {
             // p has already had its OnDestroy here, yet the Ref still reaches it, since p is
             // freed only after the callbacks of its subtree. The three requests in this hook are
             // refused, one warning each, in this order.
             parent->StartRoutine(parent->Ticks());
             parent->Invoke("Later", 0.1f);
             self.StartRoutine(self.Ticks());
         };
         Calls().clear();
         Destroy(p);
     },
     {"p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"},
     {"Routine not started: component Actor on 'P' is being destroyed",
      "Trying to invoke method Actor.Later on 'P', which is being destroyed",
      "Routine not started: component Actor on 'C' is being destroyed"}},
    {"routines and delayed calls stop with their component",
     [](Engine&) {
         SceneObject* o = SceneObject::Create("O");
         Actor* a = Add(o, "a");
         // The routine resumes in the frame before its end, where destruction takes place, so one
         // a.tick precedes a.OnDisable. The two delayed calls would fall due at about frames 6 and
         // 12 and must not appear.
         a->StartRoutine(a->Ticks());
         a->Invoke("Later", 0.1f);
         a->InvokeRepeating("Later", 0.2f, 0.2f);
         Calls().clear();
         Destroy(a);
     },
     {"a.tick", "a.OnDisable", "a.OnDestroy"},
     {}},
};

// gtest finds this overload through the namespace of Case and prints the name in failure messages
// in place of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DestructionTest : public ::testing::TestWithParam<Case> {};

TEST_P(DestructionTest, IsSafeAndCallsBackOnce) {
    const Case& c = GetParam();
    Calls().clear();
    // A fixed step of 1/60 s ties delays to frame counts, so 60 frames are one second whatever the
    // speed of the machine.
    Engine engine{Engine::Options{1.f / 60.f}};
    ScopedLogCapture log;
    c.act(engine);
    engine.Frame();
    // Covers what act caused directly, such as a scene unload, and what waited for the end of the
    // first frame.
    EXPECT_EQ(Calls(), c.calls);
    Calls().clear();
    engine.RunFrames(60);  // past every delay of the cases
    EXPECT_TRUE(Calls().empty()) << testing::PrintToString(Calls());
    EXPECT_EQ(log->Texts(LogLevel::Warning), c.warnings);
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
    // Looked up after the extra second, so "Spawned" must have outlived the unload and not just
    // have been created.
    EXPECT_EQ(SceneObject::Find("Spawned") != nullptr, c.spawns);
}

INSTANTIATE_TEST_SUITE_P(LifetimeTest, DestructionTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             // gtest wants letters, digits or underscores in a test name, and
                             // names must be unique. "OnDestroy of an object destroys that object
                             // again" loses its spaces; two cases that differ only in punctuation
                             // would clash.
                             for (char ch : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                             return name;
                         });

// What was made during an unload lives on in the scene that stays.
TEST(LifetimeTest, ObjectsMadeDuringAnUnloadGoToTheSceneThatStays) {
    Engine engine{Engine::Options{1.f / 60.f}};
    LoadSceneA(engine);
    ActorOf("/A")->onDestroy = [](Actor&) { SceneObject::Create("Spawned"); };
    engine.scenes().LoadFromJson("b", kEmptyScene, LoadSceneMode::Single);
    // No frame has run since the load, so the replacement, the hook included, is complete when
    // LoadFromJson returns.
    ASSERT_EQ(engine.scenes().sceneCount(), 1);
    Scene* b = engine.scenes().GetSceneByName("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(engine.scenes().GetActiveScene(), b);
    ASSERT_EQ(b->rootObjects().size(), 1u);
    EXPECT_EQ(b->rootObjects()[0]->name(), "Spawned");
    EXPECT_TRUE(b->rootObjects()[0]->activeInHierarchy());
}

// The engine closing: nothing stays to take a new object, so it goes with a warning.
TEST(LifetimeTest, ObjectsMadeWhileTheEngineClosesAreDestroyedWithAWarning) {
    // Declared outside the block so that it outlives the engine and still captures what the
    // engine's destructor logs.
    ScopedLogCapture log;
    Calls().clear();
    {
        Engine engine{Engine::Options{1.f / 60.f}};
        Add(SceneObject::Create("O"), "o")->onDestroy = [](Actor&) { Add(SceneObject::Create("Late"), "late"); };
        engine.Frame();
        // Drops o.Awake and o.OnEnable, which leaves the calls made by the closing brace below.
        Calls().clear();
    }
    EXPECT_EQ(Calls(), (std::vector<std::string>{"o.OnDisable", "o.OnDestroy", "late.Awake", "late.OnEnable",
                                                 "late.OnDisable", "late.OnDestroy"}));
    EXPECT_EQ(log->Texts(LogLevel::Warning),
              (std::vector<std::string>{"Object 'Late' was made while the scenes closed; it is destroyed"}));
}

// Destroy marks at once: the object reads as going from the first call.
TEST(LifetimeTest, DestroyMarksAtOnceAndFreesAtTheEndOfTheFrame) {
    Engine engine{Engine::Options{1.f / 60.f}};
    SceneObject* o = SceneObject::Create("O");
    Actor* a = Add(o, "a");
    // The Refs can be tested after their targets are freed, when a and o may no longer be touched.
    Ref<SceneObject> object = o;
    Ref<Actor> actor = a;
    Destroy(a);
    EXPECT_TRUE(a->IsDestroying());
    EXPECT_TRUE(actor) << "still there until the frame ends";
    Destroy(o, 1.f);
    EXPECT_FALSE(o->IsDestroying()) << "a delayed destroy marks when it is due";
    engine.Frame();
    EXPECT_FALSE(actor);
    EXPECT_TRUE(object);
    // The delay of 1 s is 60 frames. One has run and these make 59, so the object must still
    // exist; the next frame is the 60th and frees it.
    engine.RunFrames(58);
    EXPECT_TRUE(object);
    engine.Frame();
    EXPECT_FALSE(object);
}

}  // namespace

// Runs during static initialisation, before any test loads a scene that names "Actor". The comma
// expression only gives the registration a bool to initialise.
[[maybe_unused]] const bool kActorRegistered = (::platform::TypeRegistry::Instance().Register<Actor>("Actor"), true);
