/*
 * Tests holographic dinosaurs that are built in code: an action component that keeps four animated
 * copies in step with one sound source, a viewer that shows one dinosaur of several and stores its
 * name in Prefs, and buttons that step a stored index. HoloTest provides the factory and a reader
 * for animation states, and DinoHoloTest adds a root with several dinosaurs and the viewer. Prefs
 * and the random generator are global, so the fixture resets both before each test.
 */
#include <algorithm>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AllTypes.h"
#include "holo/bNextPrev.h"
#include "holo/dinoHolo.h"
#include "holo/dinoHolo_action.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/math/Random.h"
#include "platform/prefs/Prefs.h"
#include "support/SceneFixture.h"

namespace {
using platform::Prefs;
using platform::SceneObject;

// Initialising this constant does the registration before main runs; the pointer itself is not
// used again.
[[maybe_unused]] ::testing::Environment* const kRun = kestrel_test::RunFolders::Register(
    kestrel_test::RunFolderOptions("holo"));

// Five states without clips (each lasts a second) and the way back to idle.
std::shared_ptr<platform::AnimatorController> HoloController() {
    nlohmann::json states = nlohmann::json::array(), back = nlohmann::json::array();
    for (const char* s : {"idle", "roar", "action", "a1", "a2"}) {
        states.push_back({{"name", s}, {"loop", std::string(s) == "idle"}});
        // Each state but idle gets a way back that depends on the idle flag alone. Without an exit
        // time the fade starts as soon as the flag is set and takes 0.25 s, or 15 frames.
        if (std::string(s) != "idle")
            back.push_back({{"from", s}, {"to", "idle"}, {"conditions", {{{"param", "idle"}, {"mode", "if"}}}}, {"hasExitTime", false}, {"duration", 0.25}});
    }
    const nlohmann::json j = {{"parameters", {{{"name", "idle"}, {"type", "bool"}, {"default", false}}}},
                              {"layers", {{{"name", "Base Layer"}, {"default", "idle"}, {"states", states}, {"transitions", back}}}}};
    std::string error;
    auto c = platform::AnimatorController::FromJson(j, "holo", error);
    EXPECT_TRUE(c) << error;
    return c;
}

// A silent clip of `seconds`.
std::shared_ptr<platform::AudioClip> Clip(const std::string& name, float seconds) {
    // The length is given in samples: 0.75 s at 8000 a second makes 6000.
    return platform::AudioClip::Create(name, static_cast<int>(seconds * 8000), 1, 8000);
}

class HoloTest : public kestrel_test::SceneFixture {
protected:
    kestrel_test::AllTypes types;
    HoloTest() : SceneFixture(1.f / 60.f) {
        Prefs::DeleteAll();
        // A fixed seed makes the random choice of actions the same on every run.
        platform::Random::InitState(7);
    }
    // One holo dinosaur: the sound source, four copies with controllers under its first child.
    dinoHolo_action* MakeDino(const std::string& name, SceneObject* parent, bool active = true) {
        auto* dino = SceneObject::Create(name);
        // Kept inactive while it is put together, so that nothing starts before the source, copies
        // and clips are in place. The SetActive at the end brings it to life.
        dino->SetActive(false);
        if (parent) dino->transform().SetParent(&parent->transform(), false);
        auto* copies = SceneObject::Create("Copies");
        copies->transform().SetParent(&dino->transform(), false);
        // Hidden, so that a test can see the component show the copies itself.
        copies->SetActive(false);
        auto* action = dino->AddComponent<dinoHolo_action>();
        action->aSource = dino->AddComponent<platform::AudioSource>();
        // Any sound then comes from the component and not from the source waking up.
        action->aSource->playOnAwake = false;
        for (int i = 0; i < 4; ++i) {
            auto* copy = SceneObject::Create("Copy" + std::to_string(i));
            copy->transform().SetParent(&copies->transform(), false);
            auto* animator = copy->AddComponent<platform::Animator>();
            animator->controller = controller;
            action->cObjs.emplace_back(animator);
        }
        // The lengths differ, and the waits in the tests follow from them: the roar takes 60
        // frames and the longest clip, idle, 180.
        action->idle = Clip("idle", 3);
        action->roar = Clip("roar", 1);
        action->action = Clip("action", 1.5f);
        action->a1 = Clip("a1", 0.5f);
        action->a2 = Clip("a2", 0.75f);
        if (active) dino->SetActive(true);
        return action;
    }
    std::vector<std::string> States(const dinoHolo_action& a) {
        std::vector<std::string> out;
        for (const auto& c : a.cObjs) {
            auto* anim = c.get();
            // During a fade the current state is still the old one, so the state being entered is
            // reported instead.
            out.push_back(anim->IsInTransition(0) ? anim->GetNextAnimatorStateInfo(0).name : anim->GetCurrentAnimatorStateInfo(0).name);
        }
        return out;
    }
    std::shared_ptr<platform::AnimatorController> controller = HoloController();
};

TEST_F(HoloTest, ADinosaurRoarsWhenShownWithAllFourCopiesAndThenReturnsToIdle) {
    dinoHolo_action* a = MakeDino("tyrannosaurus", nullptr);
    Frames(2);
    EXPECT_EQ(a->iAnim, 2);
    EXPECT_TRUE(a->transform().GetChild(0)->gameObject().activeSelf()) << "the copies are shown";
    EXPECT_EQ(States(*a), std::vector<std::string>(4, "roar"));
    EXPECT_TRUE(log->Contains("Audio Play True clip roar"));
    EXPECT_TRUE(a->IsInvoking("balikinSFX"));
    // Together with the two frames before, this makes 63, just past the 60 of the roar.
    Frames(61);  // the roar lasts a second
    EXPECT_EQ(a->aSource->clip, a->idle);
    for (const auto& c : a->cObjs) EXPECT_TRUE(c->GetBool("idle"));
    // Half a second, twice the length of the fade, so no copy is still in transition.
    Frames(30);
    EXPECT_EQ(States(*a), std::vector<std::string>(4, "idle")) << "the four fade back together";
}

TEST_F(HoloTest, FiveTapsPlayTheFiveActionsOnceEachThenANewCycleBegins) {
    // Several seeds, so that the result doesn't hang on one lucky order.
    for (int seed : {1, 2, 3, 42}) {
        SCOPED_TRACE(seed);
        platform::Random::InitState(seed);
        dinoHolo_action* a = MakeDino("triceratops", nullptr);
        Frames(70);  // the appearance roar is over
        std::vector<int> played;
        for (int tap = 0; tap < 5; ++tap) {
            a->OnPress();
            a->OnRelease();
            played.push_back(a->iAnim);
            EXPECT_EQ(States(*a)[0], dinoHolo_action::StateOf(a->iAnim));
            // 200 frames outlast the longest clip of 180; a tap during a sounding action would be
            // ignored.
            Frames(200);  // every clip has ended
        }
        // Five taps that give five different values mean that no action was repeated.
        std::set<int> distinct(played.begin(), played.end());
        EXPECT_EQ(distinct, (std::set<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(a->tempIAnim.size(), 5u);
        // The sixth choice finds the cycle full, so the list is cleared and holds a single
        // non-zero entry again.
        a->kena();
        EXPECT_EQ(std::count_if(a->tempIAnim.begin(), a->tempIAnim.end(), [](int v) { return v != 0; }), 1) << "a full cycle starts over";
        platform::Destroy(&a->gameObject());
        Frames(200);
    }
}

TEST_F(HoloTest, TapsWhileAnActionSoundsAreIgnoredAndADragOffCancelsTheTap) {
    dinoHolo_action* a = MakeDino("stegosaurus", nullptr);
    // Two frames in, the one-second roar is still sounding, so the tap below must change neither
    // iAnim nor the list.
    Frames(2);
    a->OnPress();
    a->OnRelease();
    EXPECT_EQ(a->iAnim, 2) << "still the appearance roar";
    EXPECT_EQ(a->tempIAnim.size(), 1u);
    Frames(70);
    a->OnPress();
    // Leaving the object while pressed disarms it, so the release that follows adds no entry.
    a->OnDragOff();
    a->OnRelease();
    EXPECT_EQ(a->tempIAnim.size(), 1u);
    a->gameObject().SetActive(false);
    EXPECT_FALSE(a->IsInvoking("balikinSFX")) << "hiding cancels the return to idle";
}

class DinoHoloTest : public HoloTest {
protected:
    void MakeScene(bool eduLast = true) {
        rootObj = SceneObject::Create("Dinos");
        // Created inactive, so that whichever one is visible later was chosen by the viewer.
        for (const char* name : {"tyrannosaurus", "triceratops", "brachiosaurus"}) MakeDino(name, rootObj, false);
        if (eduLast) {
            MakeDino("kamuysaurus", rootObj, false)->gameObject().SetTag("edu");
        }
        auto* holoObj = SceneObject::Create("Holo");
        holo = holoObj->AddComponent<dinoHolo>();
        holo->dinoRoot = rootObj;
        for (const auto& c : rootObj->children()) holo->dinos.emplace_back(c.get());
        // The viewer picks its dinosaur in this frame, so tests set their Prefs before calling
        // MakeScene.
        Frames(1);
    }
    // Joins the names of all active children with commas, so two dinosaurs shown at once also fail
    // a comparison with one name.
    std::string Shown() {
        std::string out;
        for (const auto& c : rootObj->children())
            if (c->activeSelf()) out += (out.empty() ? "" : ",") + c->name();
        return out;
    }
    SceneObject* rootObj = nullptr;
    dinoHolo* holo = nullptr;
};

TEST_F(DinoHoloTest, TheCurrentDinosaurIsShownFirstAndAForeignOrHiddenOneIsReplaced) {
    struct Case {
        const char* stored;
        bool edu;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"triceratops", false, "triceratops"},
        {"", false, "tyrannosaurus"},
        {"kamuysaurus", false, "tyrannosaurus"},  // an educational one outside educational mode
        {"kamuysaurus", true, "kamuysaurus"},
        {"velociraptor", false, "tyrannosaurus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Also removes card_type, which would otherwise carry educational mode over from the row
        // before.
        Prefs::DeleteAll();
        Prefs::SetString("c_dino", c.stored);
        if (c.edu) Prefs::SetString("card_type", "edu");
        MakeScene();
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(Prefs::GetString("c_dino"), c.shown);
        // The tagged dinosaur enters the map in educational mode only: three entries without it,
        // four with it.
        EXPECT_EQ(holo->dinoMap.size(), c.edu ? 4u : 3u);
        platform::Destroy(rootObj);
        platform::Destroy(&holo->gameObject());
        Frames(1);
    }
}

TEST_F(DinoHoloTest, NextAndPreviousWrapAtBothEnds) {
    Prefs::SetString("c_dino", "brachiosaurus");
    // The tagged dinosaur is left out here, so the ring is tyrannosaurus, triceratops,
    // brachiosaurus. Starting at the last, next wraps to the first; later, previous wraps from the
    // first to the last.
    MakeScene();
    const std::vector<std::pair<bool, const char*>> steps = {
        {true, "tyrannosaurus"}, {true, "triceratops"}, {false, "tyrannosaurus"}, {false, "brachiosaurus"}, {false, "triceratops"}};
    for (const auto& [next, expected] : steps) {
        if (next) holo->NextDino();
        else holo->PrevDino();
        EXPECT_EQ(Shown(), expected);
        EXPECT_EQ(Prefs::GetString("c_dino"), expected);
    }
    // The position is looked up from the stored name on each step, so an unknown name gives no
    // neighbour to move to.
    Prefs::SetString("c_dino", "velociraptor");
    holo->NextDino();
    EXPECT_EQ(Shown(), "triceratops") << "a name outside the map: nothing happens";
}

TEST_F(DinoHoloTest, IndexButtonsStepAtMostEveryHalfSecondAndWrap) {
    Prefs::SetInt("cv", 0);
    // Three dinosaurs without the tagged one, so the highest index is 2.
    MakeScene(false);
    auto* nextObj = SceneObject::Create("bNext");
    auto* next = nextObj->AddComponent<bNextPrev>();
    next->DH = holo;
    auto* prevObj = SceneObject::Create("bPrev");
    auto* prev = prevObj->AddComponent<bNextPrev>();
    prev->DH = holo;
    Frames(1);
    EXPECT_EQ(next->numMax, 2);
    prev->preKena();
    EXPECT_EQ(Prefs::GetInt("cv"), 2) << "before the first comes the last";
    EXPECT_EQ(Shown(), "brachiosaurus");
    prev->preKena();
    EXPECT_EQ(Prefs::GetInt("cv"), 2) << "a second press within half a second does nothing";
    // 31 frames are about 0.52 s, just over the half second between accepted presses.
    Frames(31);
    next->preKena();
    EXPECT_EQ(Prefs::GetInt("cv"), 0) << "after the last comes the first";
    EXPECT_EQ(Shown(), "tyrannosaurus");
    Frames(31);
    // 9 lies beyond the last index of 2, so stepping on from it wraps to 0 and doesn't reach 10.
    Prefs::SetInt("cv", 9);  // an index of the library's longer list
    next->preKena();
    EXPECT_EQ(Prefs::GetInt("cv"), 0);
    next->targetRst = &rootObj->transform();
    // The scale is changed first, so that the reset to 1 on each axis can be seen.
    rootObj->transform().SetLocalScale(platform::Vector3(3, 3, 3));
    next->RstTransform();
    EXPECT_EQ(rootObj->transform().localScale(), platform::Vector3(1, 1, 1));
}

}  // namespace
