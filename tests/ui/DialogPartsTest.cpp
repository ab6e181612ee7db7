/*
 * Checks the pieces a dialog is put together from: text labels, pictures, buttons and the closing
 * of a tutorial. A fresh root object named Dialog is made for each test, the panel under test is
 * added to it, and its parts are created as children and wired in by hand. Data goes in through
 * the panel's setters, and the tests read back what the parts hold, which of them are active, and
 * what was logged.
 */
#include <gtest/gtest.h>

#include "UiTest.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/DialogSystem/TutorialPanel.h"
#include "ui/UI/ButtonPanel.h"
#include "ui/UI/ImagePanel.h"
#include "ui/UI/TKButton.h"
#include "ui/UI/TextPanel.h"

using namespace TesselKit;
using platform::CreateUiObject;

namespace {

class DialogPartsTest : public ui_test::UiTest {
protected:
    template <class T>
    T* Part(const std::string& name) {
        return CreateUiObject(name, &root->transform())->AddComponent<T>();
    }
    // Reads activeSelf, so an inactive parent does not change the result; the states come out in
    // the order of the list.
    static std::vector<bool> ShownStates(const auto& refs) {
        std::vector<bool> out;
        for (const auto& r : refs) out.push_back(r->gameObject().activeSelf());
        return out;
    }
    // Initialised after the UiTest base, so the base fixture is complete before the first object
    // is made.
    platform::SceneObject* root = CreateUiObject("Dialog");
};

TEST_F(DialogPartsTest, TextPanelFillsItsLabelsAndHidesTheRest) {
    auto* panel = root->AddComponent<UI::TextPanel>();
    panel->title = Part<platform::Text>("Title");
    for (const char* n : {"A", "B", "C"}) panel->contents.push_back(Part<platform::Text>(n));
    panel->SetText("Welcome", {"tap a card", "drag to turn"});
    EXPECT_EQ(panel->title->text, "Welcome");
    EXPECT_EQ(panel->contents[0]->text, "tap a card");
    EXPECT_EQ(panel->contents[1]->text, "drag to turn");
    EXPECT_EQ(ShownStates(panel->contents), (std::vector<bool>{true, true, false}));
    // An empty list must also hide the two labels that the call before had filled.
    panel->SetText("Done", {});
    EXPECT_EQ(ShownStates(panel->contents), (std::vector<bool>{false, false, false}));
    panel->SetText(1, "one");
    EXPECT_EQ(panel->contents[1]->text, "one");
    // The three labels have indices 0 to 2, so 3 is the first one out of range and must be logged.
    panel->SetText(3, "none");
    EXPECT_TRUE(log->Contains("TextPanel /Dialog: no content label 3"));
}

TEST_F(DialogPartsTest, ImagePanelShowsOnePicturePerImage) {
    auto* panel = root->AddComponent<UI::ImagePanel>();
    for (const char* n : {"P0", "P1", "P2"}) panel->images.push_back(Part<platform::Image>(n));
    auto a = platform::Sprite::Create(std::make_shared<platform::Texture2D>(4, 4));
    auto b = platform::Sprite::Create(std::make_shared<platform::Texture2D>(8, 8));
    panel->SetSprites({a, b});
    EXPECT_EQ(panel->images[0]->sprite, a);
    EXPECT_EQ(panel->images[1]->sprite, b);
    EXPECT_EQ(ShownStates(panel->images), (std::vector<bool>{true, true, false}));
    panel->SetSprite(2, a);
    EXPECT_EQ(panel->images[2]->sprite, a);
    panel->SetSprite(-1, a);
    EXPECT_TRUE(log->Contains("ImagePanel /Dialog: no image -1"));
}

TEST_F(DialogPartsTest, ButtonPanelHandsEachButtonItsDataAndAClickReachesIt) {
    auto* panel = root->AddComponent<UI::ButtonPanel>();
    for (const char* n : {"B0", "B1"}) {
        auto* obj = CreateUiObject(n, &root->transform());
        obj->SetActive(false);  // wired before it wakes, as a scene file would
        auto* tk = obj->AddComponent<UI::TKButton>();
        tk->buttonComponent = obj->AddComponent<platform::Button>();
        // The label is made while its parent is still inactive, so both fields are set when the
        // button is activated.
        tk->textComponent = CreateUiObject("Label", &obj->transform())->AddComponent<platform::Text>();
        obj->SetActive(true);
        panel->buttons.push_back(tk);
    }
    int next = 0;
    // One entry for two buttons: the first is filled and shown, the second is hidden.
    panel->SetButton({DialogSystem::DialogButton("Next", [&next] { ++next; })});
    EXPECT_EQ(ShownStates(panel->buttons), (std::vector<bool>{true, false}));
    EXPECT_EQ(panel->buttons[0]->Data().mainText, "Next");
    EXPECT_EQ(panel->buttons[0]->textComponent->text, "Next");
    panel->buttons[0]->buttonComponent->Press();
    EXPECT_EQ(next, 1);
    // A null callback takes the place of the counting one, so the next press must neither raise
    // the count nor fail on the empty callback.
    panel->SetButtonData(0, DialogSystem::DialogButton("Skip", nullptr));
    panel->buttons[0]->buttonComponent->Press();
    EXPECT_EQ(next, 1) << "the new data replaced the old click";
    EXPECT_EQ(panel->buttons[0]->textComponent->text, "Skip");
}

TEST_F(DialogPartsTest, TutorialPanelClosesWithOnHideThenTheCallback) {
    auto* tutorial = root->AddComponent<DialogSystem::TutorialPanel>();
    std::vector<std::string> order;
    tutorial->onHide.AddListener([&order] { order.push_back("onHide"); });
    // No labels or buttons were wired in, so both setters have to cope with a panel that has no
    // parts.
    tutorial->SetText(DialogSystem::DialogText{"t", {"c"}}, 1);
    tutorial->SetButton({DialogSystem::DialogButton("b", [&order] { order.push_back("button"); })});
    tutorial->OnDialogClosed([&order] { order.push_back("callback"); });
    // A null callback still raises onHide. The button's entry stays out of the order because
    // nothing presses it.
    tutorial->OnDialogClosed(nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"onHide", "callback", "onHide"}));
    EXPECT_TRUE(root->activeSelf()) << "closing a tutorial does not hide it";
}

}  // namespace
