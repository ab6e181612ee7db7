/*
 * Hands card events to the AR session, runs frames and checks which scene objects are shown, where
 * they stand and in what order their listeners fire. Events come in by Enqueue, from the steps of
 * a ScriptRunner or from a polled source, and take effect when a frame starts. The fixture loads a
 * scene of hidden targets and logs each callback as text with the object's visibility at that
 * moment.
 */
#include <gtest/gtest.h>

#include "EngineModules.h"
#include "platform/ar/ArSession.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Camera.h"
#include "platform/log/Log.h"
#include "platform/script/ScriptRunner.h"

using namespace platform;
using nlohmann::json;

namespace {

// Two targets of the same card and one of another, all hidden, under an AR camera.
const char* kScene = R"({"objects": [
  {"name": "ARCamera", "tag": "MainCamera", "transform": {"position": [0, 1, 0]},
   "components": [{"type": "Camera"}]},
  {"name": "CardRex", "active": false, "components": [{"type": "ImageTarget", "fields": {"targetName": "rex"}}],
   "children": [{"name": "Dino"}]},
  {"name": "CardRex2", "active": false, "components": [{"type": "ImageTarget", "fields": {"targetName": "rex"}}]},
  {"name": "CardTrike", "active": false,
   "components": [{"type": "ImageTarget", "fields": {"targetName": "triceratops"}}]}
]})";

class ArSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.scenes().LoadFromJson("ar", json::parse(kScene), LoadSceneMode::Single);
        for (const char* n : {"CardRex", "CardRex2", "CardTrike"}) {
            SceneObject* o = engine.scenes().GetActiveScene()->FindRoot(n);
            ImageTarget* t = o->GetComponent<ImageTarget>();
            // activeSelf is read inside the callback and not afterwards; that is what tells an
            // object shown before the report from one shown after it.
            t->targetFound.AddListener([this, o] { seen.push_back(std::string(o->name()) + (o->activeSelf() ? " found (shown)" : " found (hidden)")); });
            t->targetLost.AddListener([this, o] { seen.push_back(std::string(o->name()) + (o->activeSelf() ? " lost (shown)" : " lost (hidden)")); });
        }
    }
    // The id tells one copy of a card from another, while the name picks the targets it may use.
    // The pose is relative to the camera.
    ArEvent Event(ArEventType type, std::uint64_t id, const char* name, Vector3 pos = Vector3(0, 0, 0.5f)) {
        ArEvent e;
        e.type = type;
        e.instanceId = id;
        e.targetName = name;
        e.pose.position = pos;
        return e;
    }
    SceneObject* Root(const char* n) { return engine.scenes().GetActiveScene()->FindRoot(n); }
    Engine engine{Engine::Options{1.f / 30.f}};
    kestrel_test::Modules modules{engine};
    std::vector<std::string> seen;
};

TEST_F(ArSessionTest, FoundShowsBeforeReportingAndFollowsThePoseLostHidesFirst) {
    ArSession::Enqueue(Event(ArEventType::Found, 7, "rex"));
    EXPECT_FALSE(Root("CardRex")->activeSelf()) << "events wait for the start of a frame";
    engine.Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"CardRex found (shown)"}));
    // Half a metre in front of a camera standing at y = 1.
    EXPECT_NEAR(Root("CardRex")->transform().position().z, 0.5f, 1e-5);
    // The event's pose has y = 0; the 1 comes from the camera, so poses are turned into world
    // space.
    EXPECT_NEAR(Root("CardRex")->transform().position().y, 1.f, 1e-5);

    ArSession::Enqueue(Event(ArEventType::Updated, 7, "rex", Vector3(0.1f, 0, 0.4f)));
    engine.Frame();
    EXPECT_NEAR(Root("CardRex")->transform().position().x, 0.1f, 1e-5);

    ArSession::Enqueue(Event(ArEventType::Lost, 7, "rex"));
    engine.Frame();
    EXPECT_EQ(seen.back(), "CardRex lost (hidden)");
    EXPECT_FALSE(Root("CardRex")->activeSelf());
    EXPECT_TRUE(ArSession::instances().empty());
}

// The two rex targets are given out in scene order: id 1 takes CardRex and id 3 takes CardRex2.
TEST_F(ArSessionTest, CopiesOfOneCardAreInstancesAndEventsKeepTheirOrder) {
    ArSession::Enqueue(Event(ArEventType::Found, 1, "rex"));
    ArSession::Enqueue(Event(ArEventType::Found, 2, "triceratops"));
    ArSession::Enqueue(Event(ArEventType::Found, 3, "rex"));
    ArSession::Enqueue(Event(ArEventType::Found, 4, "rex"));  // a third copy: no free target
    engine.Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"CardRex found (shown)", "CardTrike found (shown)", "CardRex2 found (shown)"}));
    ASSERT_EQ(ArSession::instances().size(), 4u);
    EXPECT_FALSE(ArSession::instances()[3].target) << "reported, not shown";
    ArSession::Enqueue(Event(ArEventType::Lost, 1, "rex"));
    ArSession::Enqueue(Event(ArEventType::Lost, 4, "rex"));
    engine.Frame();
    // Losing id 4 adds no line, as it had no target to report through, so the last entry is that
    // of id 1. Ids 2 and 3 remain.
    EXPECT_EQ(seen.back(), "CardRex lost (hidden)");
    EXPECT_TRUE(Root("CardRex2")->activeSelf());
    EXPECT_EQ(ArSession::instances().size(), 2u);
}

TEST_F(ArSessionTest, ScriptStepsDriveTheSamePath) {
    ScriptRunner runner(engine);
    runner.Load(json::parse(R"([
      {"card_found": "triceratops", "position": [0, 0, 0.3], "rotation": [-90, 0, 0]},
      {"wait_frames": 2},
      {"card_found": "rex", "corners": [[540, 460], [740, 460], [740, 180], [540, 180]]},
      {"card_lost": "triceratops"}
    ])"));
    while (runner.BeforeFrame()) engine.Frame();
    // Events wait for the start of a frame, so one more is run for whatever the last BeforeFrame
    // call queued.
    engine.Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"CardTrike found (shown)", "CardRex found (shown)", "CardTrike lost (hidden)"}));
    // A picture 200 px wide at the centre of a 1280 x 720 screen, 60 degrees of view.
    const float focal = 360.f / std::tan(30.f * Mathf::Deg2Rad);
    // The focal length is 360 / tan(30 degrees), about 623.5 px, so the expected distance is 0.063
    // * 623.5 / 200, about 0.196.
    EXPECT_NEAR(Root("CardRex")->GetComponent<ImageTarget>()->cameraPose().position.z, 0.063f * focal / 200.f, 1e-4);

    ScriptRunner bad(engine);
    bad.Load(json::parse(R"([{"card_lost": "stegosaurus"}])"));
    // A card that was not found passes Load and fails when its step runs, while a step with one
    // corner instead of four is refused by Load itself.
    EXPECT_THROW(bad.BeforeFrame(), ScriptError);
    ScriptRunner invalid(engine);
    EXPECT_THROW(invalid.Load(json::parse(R"([{"card_found": "rex", "corners": [[1, 2]]}])")), ScriptError);
}

TEST_F(ArSessionTest, SourcesArePolledAtTheStartOfEachFrame) {
    int polls = 0;
    // The lambda refers to the local polls, so the source must be removed before the test returns.
    // An event it adds is handled in the same frame, so polling comes before the events are worked
    // through.
    const int id = ArSession::AddSource([&](std::vector<ArEvent>& out) {
        if (++polls == 2) out.push_back(Event(ArEventType::Found, 9, "triceratops"));
    });
    engine.Frame();
    EXPECT_TRUE(seen.empty());
    engine.Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"CardTrike found (shown)"}));
    ArSession::RemoveSource(id);
    engine.Frame();
    EXPECT_EQ(polls, 2);
    EXPECT_FALSE(ArSession::IsSurfaceTrackingAvailable());
}

}  // namespace
