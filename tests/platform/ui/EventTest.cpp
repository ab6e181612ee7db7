/*
 * Checks how an Event keeps and calls its listeners, both those added in code and those read from
 * a scene file. EventTarget methods write "label.Method" to the shared Calls() list, and
 * EventSource holds the events that scene files fill through reflection. Tests cover calling
 * order, removal, owners that are destroyed, changes made during a call, cloning and saving, and
 * the errors for malformed listeners. Destroy takes effect at the end of a frame, so tests run
 * engine.Frame() before they check for a target's absence.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"

using namespace platform;
using testing::HasSubstr;

namespace {

// A function-local static is built on first use, so the order of static initialisation does not
// matter. It outlives the tests, which is why the fixture empties it.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

class EventTarget : public Component {
public:
    // Reflection makes label settable from a scene file and lets listeners there find Ping and
    // Take by name.
    static void Describe(TypeInfo<EventTarget>& t) {
        t.Field("label", &EventTarget::label).Method("Ping", &EventTarget::Ping).Method("Take", &EventTarget::Take);
    }
    std::string label = "?";
    void Ping() { Calls().push_back(label + ".Ping"); }
    // The value is cut to a whole number for the log, so 9.f is logged as "Take(9)".
    void Take(float v) { Calls().push_back(label + ".Take(" + std::to_string(static_cast<int>(v)) + ")"); }
};

class EventSource : public Component {
public:
    // Describing the events as fields is what lets a scene file fill them with listeners.
    static void Describe(TypeInfo<EventSource>& t) { t.Field("onFire", &EventSource::onFire).Field("onValue", &EventSource::onValue); }
    Event<> onFire;
    Event<float> onValue;
};

}  // namespace

// Registration runs during static initialisation, so scenes can name the type in any test. The
// string must match the "type" used in the JSON below.
[[maybe_unused]] const bool kEventTargetRegistered = (::platform::TypeRegistry::Instance().Register<EventTarget>("EventTarget"), true);
[[maybe_unused]] const bool kEventSourceRegistered = (::platform::TypeRegistry::Instance().Register<EventSource>("EventSource"), true);

namespace {

class EventTest : public ::testing::Test {
protected:
    EventTest() { Calls().clear(); }
    Engine engine{Engine::Options{1.f / 60.f}};
};

TEST_F(EventTest, CodeListenersRunInOrderUntilRemoved) {
    Event<int> e;
    std::vector<std::string> got;
    // AddListener returns an id, the handle for removing a lambda, which has no object and method
    // to be matched by.
    const auto a = e.AddListener([&got](int v) { got.push_back("a" + std::to_string(v)); });
    e.AddListener([&got](int v) { got.push_back("b" + std::to_string(v)); });
    e.Invoke(1);
    e.RemoveListener(a);
    e.Invoke(2);
    e.RemoveAllListeners();
    e.Invoke(3);
    EXPECT_EQ(got, (std::vector<std::string>{"a1", "b1", "b2"}));
    EXPECT_EQ(e.listenerCount(), 0);
}

TEST_F(EventTest, MethodListenersAreRemovedByTheSamePair) {
    auto* a = SceneObject::Create("A")->AddComponent<EventTarget>();
    auto* b = SceneObject::Create("B")->AddComponent<EventTarget>();
    a->label = "a";
    b->label = "b";
    Event<float> e;
    e.AddListener(a, &EventTarget::Take);
    e.AddListener(b, &EventTarget::Take);
    // Both listeners share the method Take, so the object has to match as well; b stays.
    e.RemoveListener(a, &EventTarget::Take);
    e.Invoke(7);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"b.Take(7)"}));
}

TEST_F(EventTest, ListenersOfAFreedOwnerAreDropped) {
    SceneObject* owner = SceneObject::Create("Owner");
    auto* target = owner->AddComponent<EventTarget>();
    target->label = "t";
    Event<> e;
    int plain = 0;
    e.AddListener(target, &EventTarget::Ping);
    // A lambda can be given an owner too and is then dropped along with it, like the method
    // listener above.
    e.AddListener(owner, [&plain] { ++plain; });
    e.Invoke();
    Destroy(owner);
    e.Invoke();  // destruction waits for the end of the frame
    engine.Frame();
    // The count falls as soon as the owner is gone, without an Invoke to clear it out.
    EXPECT_EQ(e.listenerCount(), 0);
    e.Invoke();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"t.Ping", "t.Ping"}));
    // Two of three calls: the one before Destroy and the one between Destroy and the end of the
    // frame.
    EXPECT_EQ(plain, 2);
}

// The first listener removes the second before its turn and adds a new one. The removal counts at
// once, but the addition waits for the next Invoke.
TEST_F(EventTest, ListenersMayChangeTheListWhileItRuns) {
    Event<> e;
    std::vector<std::string> got;
    // Declared before the lambda that refers to it, and filled in once the second listener has
    // been added.
    Event<>::ListenerId second = 0;
    e.AddListener([&] {
        got.push_back("first");
        e.RemoveListener(second);
        e.AddListener([&got] { got.push_back("added"); });
    });
    second = e.AddListener([&got] { got.push_back("second"); });
    e.Invoke();
    e.Invoke();
    // The second Invoke runs "first" and the listener added during the first one. It removes an id
    // that is already gone, which does nothing, and adds another listener that has no turn yet.
    EXPECT_EQ(got, (std::vector<std::string>{"first", "first", "added"}));
}

// The first onFire listener names the component, the second just the object, where Take is then
// found. onValue gives no "arg", so it passes on the event's value.
constexpr const char* kScene = R"({"objects": [
  {"name": "Root", "components": [{"type": "EventSource", "fields": {
     "onFire": [{"target": "/Root/Target:EventTarget", "method": "Ping"},
                {"target": "/Root/Target", "method": "Take", "arg": 5}],
     "onValue": [{"target": "/Root/Target", "method": "Take"}]}}],
   "children": [{"name": "Target", "components": [{"type": "EventTarget", "fields": {"label": "t"}}]}]}
]})";

TEST_F(EventTest, SceneFileListenersCallReflectedMethodsBeforeCodeListeners) {
    engine.scenes().LoadFromJson("s", nlohmann::json::parse(kScene), LoadSceneMode::Single);
    auto* source = SceneObject::Find("Root")->GetComponent<EventSource>();
    ASSERT_NE(source, nullptr);
    source->onFire.AddListener([] { Calls().push_back("code"); });
    source->onFire.Invoke();
    source->onValue.Invoke(9.f);  // no fixed argument: the event's own goes to the method
    // The listeners of the file come first, in file order, and "code" after them. The whole number
    // 5 in the file is accepted for the float parameter of Take.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"t.Ping", "t.Take(5)", "code", "t.Take(9)"}));
    // Removing the code listeners leaves those of the file.
    source->onFire.RemoveAllListeners();
    EXPECT_EQ(source->onFire.GetPersistentEventCount(), 2);
}

TEST_F(EventTest, ClonesCallTheirOwnCopiesAndVanishedTargetsAreSkipped) {
    engine.scenes().LoadFromJson("s", nlohmann::json::parse(kScene), LoadSceneMode::Single);
    SceneObject* root = SceneObject::Find("Root");
    // The targets lie inside the copied tree, so the copied listeners must lead to the clone's own
    // Target.
    SceneObject* clone = Instantiate(*root);
    ASSERT_NE(clone, nullptr);
    clone->FindChild("Target")->GetComponent<EventTarget>()->label = "clone";
    clone->GetComponent<EventSource>()->onFire.Invoke();
    // Were the clone still bound to the original, these entries would start with "t".
    EXPECT_EQ(Calls(), (std::vector<std::string>{"clone.Ping", "clone.Take(5)"}));

    // The file form names the target by path and keeps the argument.
    const auto saved = SceneFile::Serialize(*root)["components"][0]["fields"]["onFire"];
    EXPECT_EQ(saved[1]["target"], "/Root/Target");
    EXPECT_EQ(saved[1]["method"], "Take");
    EXPECT_EQ(saved[1]["arg"], 5);

    Calls().clear();
    Destroy(root->FindChild("Target"));
    engine.Frame();
    // Opened after the frame that frees Target, so it captures what the Invoke itself logs:
    // nothing, as a vanished target is passed over silently.
    ScopedLogCapture log;
    root->GetComponent<EventSource>()->onFire.Invoke();
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(log->Texts().empty());
}

TEST_F(EventTest, BadListenersFailTheWholeFile) {
    // Pairs a malformed listener with a piece of text that the error message has to contain.
    struct Case {
        const char* listener;
        const char* problem;
    } cases[] = {
        {R"({"target": "/Root/Target", "method": "Nope"})", "/Root/Target"},
        {R"({"target": "/Root/Missing", "method": "Ping"})", "no such object"},
        {R"({"target": "/Root/Target"})", "method"},
        {R"({"target": "/Root/Target", "method": "Ping", "arg": [1]})", "boolean, number, string"},
        {R"({"target": "/Root/Target", "method": "Ping", "when": 1})", "unknown key \"when\""},
        {R"({"target": 4, "method": "Ping"})", "object path"},
        {R"("/Root/Target")", "a listener"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listener);
        // Places the listener in a scene that is otherwise valid and contains /Root/Target, so a
        // failure can be put down to the listener.
        const std::string text = std::string(R"({"objects": [{"name": "Root", "components": [{"type": "EventSource",
            "fields": {"onFire": [)") + c.listener + R"(]}}], "children": [{"name": "Target",
            "components": [{"type": "EventTarget"}]}]}]})";
        try {
            SceneFile::BuildScene(nlohmann::json::parse(text), "bad.json");
            // Reached when no exception was thrown, that is, when the bad listener was accepted.
            ADD_FAILURE() << "loaded";
        } catch (const SceneFileError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.problem));
            EXPECT_THAT(e.field, HasSubstr("onFire"));
            // The error points to the object that holds the event, not to the target named in the
            // listener.
            EXPECT_EQ(e.objectPath, "/Root");
        }
    }
}

}  // namespace
