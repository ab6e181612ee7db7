/*
 * Turns a head toward box colliders, advances the engine in fixed frames and compares the messages
 * the boxes hear, with their frame numbers, against expected ones. A test places its buttons, aims
 * the head, then runs frames; the pointer on the head sends the messages and a recorder on the
 * button appends them to one static list. That list and the static selected flags outlive an
 * engine, so the fixture resets them before a test, and the flags again after it.
 */
#include <gtest/gtest.h>

#include "AllTypes.h"
#include "EngineModules.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "vr/gyPointer.h"
#include "vr/trex_btn.h"
#include "vr/trex_view.h"

using namespace platform;

// Records the gaze messages its object hears, with the frame.
class GazeRecorder : public Component {
public:
    static void Describe(TypeInfo<GazeRecorder>& t) {
        t.Method("sebelumkena", &GazeRecorder::sebelumkena).Method("kena", &GazeRecorder::kena).Method("gajadikena", &GazeRecorder::gajadikena);
    }
    // One list for all recorders, so that messages to different buttons keep their common order.
    // Being static, it must be cleared by whoever starts a new run.
    static inline std::vector<std::string> heard;
    void sebelumkena() { Note("sebelumkena"); }
    void kena() { Note("kena"); }
    void gajadikena() { Note("gajadikena"); }

private:
    void Note(const char* m) { heard.push_back(gameObject().name() + " " + m + " @" + std::to_string(Time::frameCount())); }
};
[[maybe_unused]] const bool kGazeRecorderRegistered = (::platform::TypeRegistry::Instance().Register<GazeRecorder>("GazeRecorder"), true);

namespace {

using Heard = std::vector<std::string>;

// A head at the origin looking along +Z; buttons are boxes at x = -10, 0, 10, 20 units ahead.
// Frames are 1/4 s, so the 2-second dwell is 8 frames.
class GazePointerTest : public ::testing::Test {
protected:
    GazePointerTest() {
        GazeRecorder::heard.clear();
        trex_btn::Kn = false;
        trex_view::KnView = false;
        head = SceneObject::Create("Head");
        pointer = head->AddComponent<gyPointer>();
        pointer->cam = &head->transform();
    }
    ~GazePointerTest() override {
        trex_btn::Kn = false;
        trex_view::KnView = false;
    }

    // The box reaches 2 units to each side of x, so aiming at 0 and at 10 meets different buttons:
    // one spans -2 to 2, the other 8 to 12. Another tag, such as "Untagged", makes a collider that
    // is not a gaze button.
    SceneObject* Button(const std::string& name, float x, const std::string& tag = "VRBTN") {
        SceneObject* b = SceneObject::Create(name);
        b->SetTag(tag);
        b->transform().SetPosition({x, 0, 20});
        b->AddComponent<BoxCollider>()->size = {4, 4, 1};
        b->AddComponent<GazeRecorder>();
        return b;
    }
    void LookAtX(float x) { head->transform().LookAt(Vector3(x, 0, 20)); }
    void LookAway() { head->transform().LookAt(Vector3(0, 100, 20)); }

    Engine engine{Engine::Options{0.25f}};
    kestrel_test::Modules modules{engine};
    kestrel_test::AllTypes types;
    ScopedLogCapture log;
    SceneObject* head = nullptr;
    gyPointer* pointer = nullptr;
};

TEST_F(GazePointerTest, HoldingTheGazeForTheDwellTimeSelectsTheButton) {
    Button("BTN_1", 0);
    LookAtX(0);
    engine.Frame();  // frame 1: the dwell starts
    // Eight frames of 1/4 s make the 2 seconds: started at frame 1, the selection comes at frame
    // 9.
    engine.RunFrames(8);
    EXPECT_EQ(GazeRecorder::heard, (Heard{"BTN_1 sebelumkena @1", "BTN_1 kena @9"}));
    EXPECT_EQ(pointer->hitName, "BTN_1");
}

TEST_F(GazePointerTest, TheDwellTimeIsTheSettingOrTwoSeconds) {
    // A delay of 0 falls back to 2 seconds. At 4 frames a second the selection comes at 1 + 8 = 9,
    // 1 + 4 = 5 and 1 + 12 = 13.
    for (const auto& [delay, kenaFrame] : std::vector<std::pair<int, int>>{{0, 9}, {1, 5}, {3, 13}}) {
        SCOPED_TRACE(delay);
        Engine local{Engine::Options{0.25f}};
        kestrel_test::Modules localModules{local};
        kestrel_test::AllTypes localTypes;
        GazeRecorder::heard.clear();
        SceneObject* h = SceneObject::Create("Head");
        auto* p = h->AddComponent<gyPointer>();
        p->cam = &h->transform();
        p->delayDetik = delay;
        Button("BTN_1", 0);
        h->transform().LookAt(Vector3(0, 0, 20));
        local.RunFrames(14);
        // A button without a selected flag of its own starts its next dwell at once.
        ASSERT_GE(GazeRecorder::heard.size(), 2u);
        EXPECT_EQ(GazeRecorder::heard[0], "BTN_1 sebelumkena @1");
        EXPECT_EQ(GazeRecorder::heard[1], "BTN_1 kena @" + std::to_string(kenaFrame));
    }
}

TEST_F(GazePointerTest, LookingAwayEarlyAbandonsTheDwell) {
    Button("BTN_1", 0);
    Button("Wall", 0, "Untagged")->transform().SetPosition({40, 0, 20});
    // Both passes share one engine and pointer, so the second also shows that a dwell can start
    // again after one was abandoned. Its frame numbers differ, hence the searches without them
    // below.
    for (const bool atWall : {false, true}) {
        SCOPED_TRACE(atWall ? "looking at an untagged collider" : "looking at nothing");
        GazeRecorder::heard.clear();
        LookAtX(0);
        engine.RunFrames(4);
        if (atWall) LookAtX(40);
        else LookAway();
        // More than a full dwell of 8 frames: a call left pending would have fired by now.
        engine.RunFrames(12);
        ASSERT_EQ(GazeRecorder::heard.size(), 2u);
        EXPECT_NE(GazeRecorder::heard[0].find("BTN_1 sebelumkena"), std::string::npos);
        EXPECT_NE(GazeRecorder::heard[1].find("BTN_1 gajadikena"), std::string::npos);
        EXPECT_FALSE(pointer->IsInvoking("panggil"));
    }
}

TEST_F(GazePointerTest, TheSameButtonWorksAgainOnlyAfterTheGazeLeftIt) {
    SceneObject* b = Button("BTN_1", 0);
    // This component raises Kn on selection. While it is up the pointer starts no new dwell on the
    // button; with a recorder alone the next dwell would start at once.
    b->AddComponent<trex_btn>();
    LookAtX(0);
    engine.RunFrames(9);  // selected at frame 9: Kn is up
    EXPECT_TRUE(trex_btn::Kn);
    engine.RunFrames(20);  // still looking: no new dwell
    EXPECT_EQ(GazeRecorder::heard, (Heard{"BTN_1 sebelumkena @1", "BTN_1 kena @9"}));
    LookAway();
    engine.Frame();  // frame 30
    EXPECT_FALSE(trex_btn::Kn);
    LookAtX(0);
    engine.Frame();  // frame 31: a new dwell
    engine.RunFrames(8);
    EXPECT_EQ(GazeRecorder::heard, (Heard{"BTN_1 sebelumkena @1", "BTN_1 kena @9", "BTN_1 gajadikena @30",
                                          "BTN_1 sebelumkena @31", "BTN_1 kena @39"}));
}

TEST_F(GazePointerTest, MovingToTheOtherButtonKeepsThePendingDwellForTheButtonSeenLast) {
    Button("BTN_1", 0);
    Button("BTN_2", 10);
    LookAtX(0);
    engine.RunFrames(3);
    LookAtX(10);
    // Frames 4 to 9. The dwell begun on BTN_1 at frame 1 runs on, so BTN_2 gets the selection at
    // frame 9 without a sebelumkena of its own, and BTN_1 hears no gajadikena.
    engine.RunFrames(6);
    EXPECT_EQ(GazeRecorder::heard, (Heard{"BTN_1 sebelumkena @1", "BTN_2 kena @9"}));
}

TEST_F(GazePointerTest, OtherGazeButtonsAreRememberedButNeverStartADwell) {
    Button("BTN_3", 0);
    LookAtX(0);
    engine.RunFrames(12);
    EXPECT_TRUE(GazeRecorder::heard.empty());
    ASSERT_TRUE(pointer->obj);
    EXPECT_EQ(pointer->obj->gameObject().name(), "BTN_3");
}

TEST_F(GazePointerTest, LeavingASelectedButtonStraightForTheOtherOneReleasesTheFirst) {
    SceneObject* skin = Button("BTN_1", 0);
    skin->AddComponent<trex_btn>();
    SceneObject* view = Button("BTN_2", 10);
    view->AddComponent<trex_view>();
    LookAtX(0);
    engine.RunFrames(9);
    ASSERT_TRUE(trex_btn::Kn);
    LookAtX(10);
    // One frame both releases the first button and starts the second dwell, which ends 8 frames
    // later: 10 + 8 = 18.
    engine.Frame();  // frame 10
    EXPECT_FALSE(trex_btn::Kn) << "BTN_1 can be selected again later";
    engine.RunFrames(8);
    EXPECT_TRUE(trex_view::KnView);
    EXPECT_EQ(GazeRecorder::heard, (Heard{"BTN_1 sebelumkena @1", "BTN_1 kena @9", "BTN_1 gajadikena @10",
                                          "BTN_2 sebelumkena @10", "BTN_2 kena @18"}));
}

TEST_F(GazePointerTest, ASelectedButtonThatGoesAwayLeavesNoFlagBehind) {
    // Leaving the T-rex scene while a button is selected must not block the next scene's buttons.
    SceneObject* skin = Button("BTN_1", 0);
    skin->AddComponent<trex_btn>();
    LookAtX(0);
    engine.RunFrames(9);
    ASSERT_TRUE(trex_btn::Kn);
    Destroy(skin);
    // Gives the destruction a frame to take effect. A Kn still raised would keep the new BTN_1
    // below from being selected.
    engine.Frame();
    EXPECT_FALSE(trex_btn::Kn);
    GazeRecorder::heard.clear();
    Button("BTN_1", 0);
    engine.RunFrames(9);
    ASSERT_FALSE(GazeRecorder::heard.empty());
    EXPECT_NE(GazeRecorder::heard.back().find("BTN_1 kena"), std::string::npos);
}

}  // namespace
