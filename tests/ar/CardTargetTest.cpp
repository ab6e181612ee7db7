/*
 * Drives the card-tracking scene with made-up tracker events and checks what the scene does with
 * them. A scene of two cards, rex and trike, is built as JSON; the helpers queue a found, moved or
 * lost event and run one frame, so its effect can be checked as soon as they return. The checks
 * read the tap record, the log, the preferences and the transforms. A card has to be found before
 * it is moved or lost, because that is when its instance id is stored.
 */
#include <gtest/gtest.h>

#include "ArTest.h"
#include "ar/EasyARImageTargetBehaviour.h"
#include "ar/ImageTargetDinoData.h"
#include "ar/LerpImageTarget.h"
#include "platform/ar/ArSession.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/prefs/Prefs.h"

namespace {

using ar_test::ArTest;
using ar_test::FakeTapDino;
using platform::Vector3;

// The card and the dinosaur under it carry the same name, so "/ImageTargets/rex" is the card and
// "/ImageTargets/rex/rex" the dinosaur. The body starts inactive and the skeleton active, the
// reverse of what a found card should show, so the skin test can see the swap.
std::string Card(const char* id, int cardType) {
    const std::string n = id;
    return R"({"name": ")" + n + R"(", "active": false, "components": [
      {"type": "ImageTarget", "fields": {"targetName": ")" + n + R"("}},
      {"type": "ImageTargetDinoData", "fields": {"dinoName": ")" + n + R"(", "dinoObject": "/ImageTargets/)" + n + "/" + n +
           R"(", "cardType": )" + std::to_string(cardType) + R"(}},
      {"type": "ImageTargetBehaviour"}, {"type": "LerpImageTarget"}],
     "children": [{"name": ")" + n + R"(", "components": [{"type": "FakeTapDino",
        "fields": {"body": "/ImageTargets/)" + n + "/" + n + R"(/body", "skele": "/ImageTargets/)" + n + "/" + n + R"(/skele"}}],
        "children": [{"name": "body", "active": false}, {"name": "skele"}]}]})";
}

// The rex card has type 0 and the trike card type 1; the card set test depends on that difference.
const std::string kScene = R"({"objects": [
  {"name": "ARCamera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"name": "ARController", "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}},
     {"type": "EasyARImageTargetBehaviour", "fields": {"voiceOverSource": "/ARController:AudioSource"}}]},
  {"name": "ImageTargets", "children": [)" + Card("rex", 0) + "," + Card("trike", 1) + R"(]}
]})";

class CardTargetTest : public ArTest {
protected:
    CardTargetTest() {
        Load(kScene);
        // The scene's objects need a frame to start before the instance is read.
        engine.Frame();
        scene = EasyARImageTargetBehaviour::Instance.get();
    }
    void Found(const std::string& card, Vector3 at = Vector3(0, 0, 0.5f)) {
        platform::ArEvent e;
        e.type = platform::ArEventType::Found;
        // A new id comes with each call, even for a card found before, so finding rex twice gives
        // two ids, and the later one replaces the earlier in the map.
        e.instanceId = ++nextId;
        ids[card] = e.instanceId;
        e.targetName = card;
        e.pose.position = at;
        platform::ArSession::Enqueue(e);
        engine.Frame();
    }
    void Moved(const std::string& card, Vector3 at) {
        platform::ArEvent e;
        e.type = platform::ArEventType::Updated;
        e.instanceId = ids[card];
        e.targetName = card;
        e.pose.position = at;
        platform::ArSession::Enqueue(e);
        engine.Frame();
    }
    void Lost(const std::string& card) {
        platform::ArEvent e;
        e.type = platform::ArEventType::Lost;
        e.instanceId = ids[card];
        e.targetName = card;
        platform::ArSession::Enqueue(e);
        engine.Frame();
    }
    int StackEmptyLines() {
        int n = 0;
        // The whole text must match, so one line counts as one emptying of the stack.
        for (const auto& t : log->Texts())
            if (t == "OnStackEmpty") ++n;
        return n;
    }
    EasyARImageTargetBehaviour* scene = nullptr;
    std::uint64_t nextId = 0;
    std::map<std::string, std::uint64_t> ids;
};

TEST_F(CardTargetTest, ACardIsSetUpWhenFirstShownWithItsSkinOnAndSaysWhenItHasNoName) {
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(platform::Time::targetFrameRate(), 30);
    EXPECT_FALSE(log->Contains("VO Clip not avaliable: rex")) << "cards stay hidden (and asleep) until found";
    Found("rex");
    EXPECT_TRUE(At("/ImageTargets/rex/rex")->activeSelf());
    EXPECT_TRUE(At("/ImageTargets/rex/rex/body")->activeSelf());
    EXPECT_FALSE(At("/ImageTargets/rex/rex/skele")->activeSelf());
    EXPECT_TRUE(log->Contains("VO Clip not avaliable: rex"));
    EXPECT_FALSE(log->Contains("VO Clip not avaliable: trike"));
    // One entry means the dinosaur was selected once, not again on a later step of the set-up.
    EXPECT_EQ(FakeTapDino::selected(), std::vector<std::string>{"rex"});
}

TEST_F(CardTargetTest, TheStackSelectsTheLatestCardStillInView) {
    struct Case {
        const char* name;
        std::vector<std::string> events;  // "+card" found, "-card" lost
        std::vector<std::string> selected;
        int stackCount;
        int stackEmpty;
    };
    const Case cases[] = {
        {"second lost", {"+rex", "+trike", "-trike"}, {"rex", "trike", "rex"}, 1, 0},
        // Only the top is examined: the lost first card stays below.
        {"first lost", {"+rex", "+trike", "-rex"}, {"rex", "trike", "trike"}, 2, 0},
        {"both lost", {"+rex", "+trike", "-rex", "-trike"}, {"rex", "trike", "trike"}, 0, 1},
        {"each loss that empties", {"+rex", "-rex", "+rex", "-rex"}, {"rex", "rex"}, 0, 2},
        {"found again is pushed again", {"+rex", "+trike", "-rex", "+rex", "-trike"}, {"rex", "trike", "trike", "rex", "rex"}, 3, 0},
    };
    // The last row shows the rule. Finding rex and trike gives a stack of 2. Losing rex leaves
    // trike on top and in view, so trike is selected again and the lost rex stays below. Finding
    // rex pushes a third entry, and losing trike leaves rex on top, so the count stays 3. In "both
    // lost", losing trike uncovers the stale rex entry too, and both go in one step with a single
    // empty line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(kScene);
        engine.Frame();
        // The load replaces the scene, so the pointer taken in the constructor must be fetched
        // anew.
        scene = EasyARImageTargetBehaviour::Instance.get();
        ASSERT_NE(scene, nullptr);
        // The record and the log are emptied after the load, so a row counts only what its own
        // events cause.
        FakeTapDino::selected().clear();
        log->Clear();
        for (const std::string& e : c.events) (e[0] == '+' ? Found(e.substr(1)) : Lost(e.substr(1)));
        EXPECT_EQ(FakeTapDino::selected(), c.selected);
        EXPECT_EQ(scene->StackCount(), c.stackCount);
        EXPECT_EQ(StackEmptyLines(), c.stackEmpty);
    }
}

TEST_F(CardTargetTest, AFoundDinosaurStandsInItsResetPoseTurnedWhenRotationIsOn) {
    Found("rex");
    // The reference is kept over the loss and the second find, so the same dinosaur object is
    // checked throughout.
    platform::Transform& rex = At("/ImageTargets/rex/rex")->transform();
    EXPECT_TRUE(rex.gameObject().activeInHierarchy());
    EXPECT_TRUE(Vector3::Distance(rex.localEulerAngles(), Vector3(270, 0, 0)) < 1e-3f);
    EXPECT_TRUE(Vector3::Distance(rex.localPosition(), Vector3(0, 0.2f, 0)) < 1e-6f);
    // A turn or scale given by touch does not survive a loss.
    rex.SetLocalScale(Vector3(2.4f, 2.4f, 2.4f));
    Lost("rex");
    // The flag is changed while the card is lost, because the pose is set again on the next find:
    // x turns from 270 to 0 degrees and the height from 0.2 to -0.2.
    scene->isDinoObjectRotated = true;
    Found("rex");
    EXPECT_TRUE(Vector3::Distance(rex.localEulerAngles(), Vector3(0, 0, 0)) < 1e-3f);
    EXPECT_TRUE(Vector3::Distance(rex.localPosition(), Vector3(0, -0.2f, 0)) < 1e-6f);
    // The scale of 2.4 set above is back at 2.
    EXPECT_TRUE(Vector3::Distance(rex.localScale(), Vector3(2, 2, 2)) < 1e-6f);
}

TEST_F(CardTargetTest, AnEducationalCardStoresTheCardSetAndAMainSeriesCardDoesNot) {
    Found("rex");
    // The fixture deletes the preferences before the test, so a key found here could only come
    // from the rex card.
    EXPECT_FALSE(platform::Prefs::HasKey("card_type"));
    Found("trike");
    EXPECT_EQ(platform::Prefs::GetString("card_type"), "edu");
}

TEST_F(CardTargetTest, TheSpokenNamePlaysOnTheVoiceOverSourceFromTheStart) {
    // As many samples as the sample rate: one second of mono sound.
    auto clip = platform::AudioClip::Create("rex_title", 44100, 1, 44100);
    platform::AudioSource* vo = At("/ARController")->GetComponent<platform::AudioSource>();
    // Without a data pack the clip set up in the scene stays.
    At("/ImageTargets/rex")->GetComponent<ImageTargetDinoData>()->titleClip = clip;
    Found("rex");
    EXPECT_EQ(vo->clip, clip);
    EXPECT_TRUE(vo->isPlaying());
    Found("trike");  // no name: the source keeps what it plays
    EXPECT_EQ(vo->clip, clip);
}

TEST_F(CardTargetTest, PoseSmoothingFollowsTheTrackerAndTakesItUnsmoothedAfterALoss) {
    platform::Transform& card = At("/ImageTargets/rex")->transform();
    Found("rex", Vector3(0, 0, 0.5f));
    EXPECT_TRUE(Vector3::Distance(card.position(), Vector3(0, 0, 0.5f)) < 1e-5f) << "the first pose as it is";
    Moved("rex", Vector3(0.1f, 0, 0.5f));
    const float x1 = card.position().x;
    // With the target at x = 0.1, a value strictly between 0 and 0.1 shows that the card moved,
    // but only part of the way.
    EXPECT_GT(x1, 0.f);
    EXPECT_LT(x1, 0.1f) << "smoothed, not the tracker's pose";
    // The same pose is sent again, so any further movement comes from the smoothing and not from a
    // new target.
    Moved("rex", Vector3(0.1f, 0, 0.5f));
    EXPECT_GT(card.position().x, x1) << "closing in on the tracker's pose";

    Lost("rex");
    EXPECT_FALSE(At("/ImageTargets/rex")->GetComponent<LerpImageTarget>()->isActive);
    // This pose lies well away from the last one; a card still smoothing from the old place would
    // end up between the two and miss the 1e-5 tolerance.
    Found("rex", Vector3(-0.2f, 0.05f, 0.3f));
    EXPECT_TRUE(Vector3::Distance(card.position(), Vector3(-0.2f, 0.05f, 0.3f)) < 1e-5f)
        << "the first frame after a loss takes the tracker's pose as it is";
}

}  // namespace
