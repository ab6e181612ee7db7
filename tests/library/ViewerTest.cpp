/*
 * Tests the object viewer, the button and strip that go with it, the information panel and the
 * grid fitter. A selection enters through SelectObject and is worked through over the following
 * frames; OnObjectActivated then announces the index, which the fixture records in raised and to
 * which the strip and the panel respond. The tests therefore count frames between a call and its
 * check. The strip's placement maths is tested on its own, without an engine.
 */
#include <gtest/gtest.h>

#include "LibraryTest.h"
#include "library/LibraryInfoController.h"
#include "library/LibraryItemButton.h"
#include "library/LibraryItemContainer.h"
#include "library/ObjectViewerController.h"
#include "library/gridFitter.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {
using platform::SceneObject;
using platform::Vector3;

class ViewerTest : public library_test::SceneTest {
protected:
    ViewerTest() {
        auto* root = SceneObject::Create("Viewer");
        viewer = root->AddComponent<ObjectViewerController>();
        auto* pivot = SceneObject::Create("Pivot");
        viewer->viewerPivot = &pivot->transform();
        for (const char* name : {"a", "b", "c"}) {
            auto* m = SceneObject::Create(name);
            m->transform().SetParent(&root->transform(), false);
            m->SetActive(false);
            viewer->objectList.emplace_back(m);
        }
        viewer->OnObjectActivated.AddListener([this](int i) { raised.push_back(i); });
    }
    // The listener holds this pointer, so the viewer is destroyed while raised still exists;
    // members go only after this body has run.
    ~ViewerTest() override {
        platform::Destroy(&viewer->gameObject());
        engine.Frame();
    }
    ObjectViewerController* viewer = nullptr;
    std::vector<int> raised;
};

TEST_F(ViewerTest, SelectingPutsTheModelOnThePivotAfterReturningThePreviousOne) {
    ASSERT_EQ(ObjectViewerController::instance.get(), viewer);
    SceneObject* a = viewer->objectList[0].get();
    SceneObject* b = viewer->objectList[1].get();
    // The pivot is scaled and turned on purpose, so the checks below show that a selection resets
    // it and turns the model itself to 90 degrees.
    viewer->viewerPivot->SetLocalScale(Vector3(2, 2, 2));
    viewer->viewerPivot->SetLocalEulerAngles(Vector3(0, 30, 0));
    viewer->SelectObject(0);
    EXPECT_TRUE(raised.empty());
    Frames(1);
    EXPECT_EQ(raised, std::vector<int>{0}) << "nothing to put away: shown a frame later";
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(a->transform().parent(), viewer->viewerPivot.get());
    EXPECT_NEAR(a->transform().localEulerAngles().y, 90, 1e-3);
    EXPECT_NEAR(viewer->viewerPivot->localEulerAngles().y, 0, 1e-3);

    // With a model already on the pivot the change needs two frames: the first hides a, the second
    // shows b and announces 1.
    viewer->SelectObject(1);
    Frames(1);
    EXPECT_EQ(raised, (std::vector<int>{0})) << "a frame for putting the previous one away";
    EXPECT_FALSE(a->activeSelf());
    Frames(1);
    EXPECT_EQ(raised, (std::vector<int>{0, 1}));
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->transform().parent(), &viewer->transform()) << "returned under the controller";
    EXPECT_EQ(viewer->viewerPivot->localScale(), Vector3(1, 1, 1));
    EXPECT_TRUE(b->activeSelf());
    EXPECT_EQ(viewer->viewObject.get(), b);

    viewer->SelectObject(1);
    Frames(5);
    EXPECT_EQ(raised, (std::vector<int>{0, 1, 1})) << "the same index again is announced again";
    EXPECT_TRUE(b->activeSelf());
}

TEST_F(ViewerTest, AnIndexWithoutAModelIsRefused) {
    // With three models the valid indices are 0 to 2. Four frames are longer than a normal
    // selection takes, so a late announcement would be noticed.
    for (int bad : {-1, 3}) {
        viewer->SelectObject(bad);
        Frames(4);
    }
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(LogCount("ObjectViewerController: no object at index -1"), 1);
}

TEST_F(ViewerTest, AnItemButtonAsksTheViewer) {
    auto* obj = SceneObject::Create("Item");
    auto* item = obj->AddComponent<LibraryItemButton>();
    item->Initialize(InventoryItemData{2, "c", nullptr});
    item->OnButtonSelected();
    Frames(4);
    EXPECT_EQ(raised, std::vector<int>{2});
}

TEST(LibraryStrip, NearestButtonToTheOriginTiesGoToTheLaterOne) {
    // Centres are width / 2 + i * (width + spacing): 50 first, then 110 further each time.
    const auto positions = LibraryItemContainer::ButtonPositions(100, 10, 4);
    ASSERT_EQ(positions, (std::vector<float>{50, 160, 270, 380}));
    struct Case {
        float contentX;
        int expected;
    };
    // The distance of a button is |position + contentX|. At -105 both 50 and 160 are 55 away, and
    // the later one wins. At 99999 even the nearest button is 100049 away, too far to count, so
    // the answer is -1.
    const std::vector<Case> cases = {
        {-50, 0}, {-160, 1}, {-380, 3},
        {-105, 1},   // exactly between 0 and 1
        {-215, 2},   // exactly between 1 and 2
        {0, 0}, {-2000, 3}, {300, 0},
        {99999, -1},  // every button 99999 or more away
    };
    for (const auto& c : cases) EXPECT_EQ(LibraryItemContainer::NearestIndex(c.contentX, positions), c.expected) << c.contentX;
    EXPECT_EQ(LibraryItemContainer::NearestIndex(0, {}), -1);
}

TEST_F(ViewerTest, TheStripSnapsAndThePanelFillsOnEachSelection) {
    auto* canvas = SceneObject::Create("Canvas");
    auto* content = platform::CreateUiObject("Content", &canvas->transform());
    auto* stripObj = SceneObject::Create("Strip");
    stripObj->SetActive(false);
    auto* strip = stripObj->AddComponent<LibraryItemContainer>();
    for (int i = 0; i < 3; ++i) SceneObject::Create("Button")->transform().SetParent(&content->transform(), false);
    strip->content = dynamic_cast<platform::RectTransform*>(&content->transform());
    ASSERT_TRUE(strip->content);

    auto* infoObj = SceneObject::Create("Info");
    auto* data = infoObj->AddComponent<mainInfo>();
    DinoLibraryInfoData rex;
    rex.title = "Tyrannosaurus rex";
    rex.thirdGrade = "A big meat eater.";
    rex.dietary = "Carnivore";
    rex.classification = "Theropod";
    data->data = {DinoLibraryInfoData{}, DinoLibraryInfoData{}, rex};
    auto* info = infoObj->AddComponent<LibraryInfoController>();
    info->mainInfo = data;
    auto* labels = SceneObject::Create("Labels");
    info->title = labels->AddComponent<platform::Text>();
    auto* d = SceneObject::Create("Desc");
    info->description = d->AddComponent<platform::Text>();
    auto* more = SceneObject::Create("More");
    info->additionalInformation = {more->AddComponent<platform::Text>()};
    strip->buttonWidth = 100;
    strip->spacing = 10;
    stripObj->SetActive(true);
    Frames(1);
    strip->buttonWidth = 100;
    // The width and the centres are given again after start-up, so the strip works with 50, 160
    // and 270 whatever its own start-up frame put there.
    strip->buttonPosition = LibraryItemContainer::ButtonPositions(100, 10, 3);

    // One call drives both parts: the announced index 2 picks the third data entry for the panel
    // and the third centre for the strip.
    viewer->SelectObject(2);
    Frames(4);
    EXPECT_EQ(info->title->text, "Tyrannosaurus rex");
    EXPECT_EQ(info->description->text, "A big meat eater.");
    EXPECT_EQ(info->additionalInformation[0]->text, "Carnivore/Theropod");
    Frames(70);
    // With the four frames above, 74 frames are about 1.2 seconds, longer than the slide. The
    // content moves to minus the centre, -270, which brings the button to the origin.
    EXPECT_NEAR(strip->content->anchoredPosition().x, -270, 1e-3) << "slid to the selected button in a second";
    EXPECT_EQ(strip->GetNearestButtonIndex(), 2);

    info->SetInformation(7);
    EXPECT_EQ(info->title->text, "Tyrannosaurus rex") << "no data: unchanged";
}

TEST_F(ViewerTest, GridCellsDivideThePanel) {
    auto* canvas = SceneObject::Create("Canvas");
    auto* panel = platform::CreateUiObject("Panel", &canvas->transform());
    panel->SetActive(false);
    auto* r = dynamic_cast<platform::RectTransform*>(&panel->transform());
    ASSERT_NE(r, nullptr);
    r->SetSizeWithCurrentAnchors(platform::RectTransform::Axis::Horizontal, 900);
    r->SetSizeWithCurrentAnchors(platform::RectTransform::Axis::Vertical, 600);
    auto* grid = panel->AddComponent<platform::GridLayoutGroup>();
    auto* fit = panel->AddComponent<gridFitter>();
    fit->cSize = platform::Vector2(3, 2);
    panel->SetActive(true);
    Frames(1);
    // 900 / 3 and 600 / 2 both give 300; with four columns the width becomes 900 / 4 = 225. The
    // fitter picks up a changed cSize in the next frame.
    EXPECT_EQ(grid->cellSize, platform::Vector2(300, 300));
    fit->cSize = platform::Vector2(4, 0);
    Frames(1);
    EXPECT_EQ(grid->cellSize, platform::Vector2(225, 300)) << "a zero divisor keeps that axis";
}

}  // namespace
