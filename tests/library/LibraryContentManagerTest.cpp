/*
 * Checks which menu entries the content manager shows and how its single instance behaves when
 * scenes change. The tests write the language and card preferences first and load a scene
 * afterwards, because the expected lists depend on what is stored at that moment. Results are read
 * from activeDinos, the preferences and counted log lines. The static Instance outlives scene
 * loads and would outlive a test too, so the fixture destroys it at the end.
 */
#include <gtest/gtest.h>

#include "LibraryTest.h"
#include "foundation/PrefKeys.h"
#include "library/LibraryContentManager.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/prefs/Prefs.h"

namespace {
using platform::Prefs;
using platform::SceneObject;

class LibraryContentManagerTest : public library_test::SceneTest {
protected:
    // The scene "other": a manager whose menu holds tyrannosaurus, kamuysaurus ("edu"), triceratops.
    LibraryContentManager* LoadMenuScene() {
        engine.scenes().LoadScene("other");
        engine.Frame();
        engine.Frame();
        return LibraryContentManager::Instance.get();
    }
    // Keeps the length and order of activeDinos: an entry whose object has been destroyed is
    // reported as "(gone)" instead of being dropped or dereferenced.
    static std::vector<std::string> Shown(const LibraryContentManager& m) {
        std::vector<std::string> out;
        for (const auto& t : m.activeDinos) out.push_back(t ? t->gameObject().name() : "(gone)");
        return out;
    }
    // Runs before the base fixture is torn down, so the engine can still run the frame after
    // Destroy and the next test starts without a leftover manager.
    ~LibraryContentManagerTest() override {
        if (auto* m = LibraryContentManager::Instance.get()) platform::Destroy(&m->gameObject());
        engine.Frame();
    }
};

TEST_F(LibraryContentManagerTest, EducationalEntriesFollowTheStoredCardSetAndTheLanguage) {
    struct Case {
        const char* lang;
        bool cardTypeStored;
        std::vector<std::string> shown;
        const char* typeLine;
    };
    // The "edu" entry appears for either of two reasons: Japanese, or a stored card type. Japanese
    // alone leaves currentContentType at SERIES_VIVO_PLUS, so isEdu and the content type are
    // separate facts.
    const std::vector<Case> cases = {
        {"eng", false, {"tyrannosaurus", "triceratops"}, "currentContentType: SERIES_VIVO_PLUS"},
        {"jpn", false, {"tyrannosaurus", "kamuysaurus", "triceratops"}, "currentContentType: SERIES_VIVO_PLUS"},
        {"eng", true, {"tyrannosaurus", "kamuysaurus", "triceratops"}, "currentContentType: EDU"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + (c.cardTypeStored ? " with card_type" : ""));
        // A surviving manager would take over the next case's menu with its old state, so it is
        // destroyed and a frame is run before the preferences are rewritten.
        if (auto* m = LibraryContentManager::Instance.get()) platform::Destroy(&m->gameObject());
        engine.Frame();
        Prefs::DeleteAll();
        Prefs::SetString(TesselKit::PrefKeys::kLang, c.lang);
        if (c.cardTypeStored) Prefs::SetString("card_type", "edu");
        log->Clear();
        LibraryContentManager* m = LoadMenuScene();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Shown(*m), c.shown);
        EXPECT_EQ(m->isEdu, c.shown.size() == 3);
        EXPECT_EQ(LogCount(c.typeLine), 1);
        EXPECT_EQ(m->libMenuRoot->FindChild("kamuysaurus")->activeSelf(), c.shown.size() == 3);
    }
}

TEST_F(LibraryContentManagerTest, AnEducationalCardAddsTheEntriesOnceAndARepeatChangesNothing) {
    LibraryContentManager* m = LoadMenuScene();
    ASSERT_EQ(Shown(*m), (std::vector<std::string>{"tyrannosaurus", "triceratops"}));

    m->CheckCardType(CARD_TYPE::EDU);
    EXPECT_EQ(Shown(*m), (std::vector<std::string>{"tyrannosaurus", "kamuysaurus", "triceratops"}));
    EXPECT_EQ(Prefs::GetString("card_type"), "edu");
    EXPECT_EQ(m->currentContentType, CARD_TYPE::EDU);
    EXPECT_EQ(LogCount("Set PlayerPref"), 1);

    // A second educational card: the same type, so nothing happens, not even a rebuild.
    m->activeDinos.clear();
    m->CheckCardType(CARD_TYPE::EDU);
    EXPECT_TRUE(m->activeDinos.empty());
    EXPECT_EQ(LogCount("Set PlayerPref"), 1);
}

TEST_F(LibraryContentManagerTest, AStandardTypeAfterAnEducationalOneDeletesTheKeyButKeepsTheType) {
    Prefs::SetString("card_type", "edu");
    LibraryContentManager* m = LoadMenuScene();
    m->CheckCardType(CARD_TYPE::SERIES_VIVO_PLUS);
    EXPECT_FALSE(Prefs::HasKey("card_type"));
    EXPECT_EQ(m->currentContentType, CARD_TYPE::EDU);
    EXPECT_EQ(LogCount("Delete PlayerPref"), 1);
    // The menu follows the stored key rather than currentContentType, which is still EDU while the
    // list has shrunk to two.
    EXPECT_EQ(Shown(*m), (std::vector<std::string>{"tyrannosaurus", "triceratops"}));
}

TEST_F(LibraryContentManagerTest, OneInstanceSurvivesAndTakesOverTheMenuOfTheNextScene) {
    LibraryContentManager* first = LoadMenuScene();
    ASSERT_NE(first, nullptr);
    first->CheckCardType(CARD_TYPE::EDU);
    engine.scenes().LoadScene("start");
    engine.Frame();
    EXPECT_EQ(LibraryContentManager::Instance.get(), first);
    EXPECT_EQ(Shown(*first), (std::vector<std::string>{"(gone)", "(gone)", "(gone)"})) << "its menu went with its scene";

    // Back to the menu scene: its own manager goes, the kept one serves the new menu.
    engine.scenes().LoadScene("other");
    engine.Frame();
    engine.Frame();
    EXPECT_EQ(LibraryContentManager::Instance.get(), first);
    EXPECT_EQ(SceneObject::Find("Manager"), &first->gameObject()) << "the copy is gone";
    EXPECT_EQ(Shown(*first), (std::vector<std::string>{"tyrannosaurus", "kamuysaurus", "triceratops"}));
    // The index counts positions in activeDinos: tyrannosaurus 0, kamuysaurus 1, triceratops 2.
    // The card type stored before the scene change keeps kamuysaurus in the list.
    EXPECT_EQ(first->IndexOf(&SceneObject::Find("/Menu/triceratops")->transform()), 2);
    EXPECT_EQ(first->IndexOf(nullptr), -1);
}

TEST_F(LibraryContentManagerTest, WithoutAnInstanceGetMakesOneSoTheCardSetIsStillStored) {
    engine.scenes().LoadScene("start");
    engine.Frame();
    ASSERT_FALSE(LibraryContentManager::Instance);
    LibraryContentManager::Get()->CheckCardType(CARD_TYPE::EDU);
    EXPECT_EQ(Prefs::GetString("card_type"), "edu");
    // The manager made by Get has no menu in this scene, so storing the card type must work with
    // an empty list.
    EXPECT_TRUE(LibraryContentManager::Get()->activeDinos.empty());
}

}  // namespace
