/*
 * Drives the message box through its static calls and looks at the result in the scene: which
 * panels are up, what the labels say and where the progress bar stands. One box serves messages
 * and the loading display, so showing either has to clear away what the other left. Buttons are
 * pressed on the objects made from the template, which also tests their wiring to the handlers.
 * The last test follows the single instance through scene loads and the arrival of a second copy.
 */
#include <limits>

#include <gtest/gtest.h>

#include "UiTest.h"

#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/MessageBox.h"

using TesselKit::Enum;
using TesselKit::MessageBox;

namespace {

// The paths build on one another and are initialised in the order written, so a path must stay
// below the one it starts from.
const std::string kBox = "/MessageBox/Canvas";
const std::string kMessage = kBox + "/MessagePanel";
const std::string kWindow = kMessage + "/Window";
const std::string kLoading = kBox + "/LoadingPanel";
const std::string kProgress = kLoading + "/Window/Progress";

class MessageBoxTest : public ui_test::UiTest {
protected:
    // Which of the five panels are up, in the order messagePanel, loadingPanel, OK, yes/no, yes/no/cancel.
    std::vector<bool> Panels() {
        return {Shown(kMessage), Shown(kLoading), Shown(kWindow + "/OKPanel"), Shown(kWindow + "/YesNoPanel"),
                Shown(kWindow + "/YesNoCancelPanel")};
    }
    // A missing object or component gives a marker text, so a comparison fails with a readable
    // message where a null pointer would crash.
    std::string Label(const std::string& path) {
        platform::SceneObject* o = At(path);
        platform::Text* t = o ? o->GetComponent<platform::Text>() : nullptr;
        return t ? t->text : "<no label>";
    }
    // Reads the slider itself, which lets the tests compare it with what GetProgress reports.
    float Bar() { return At(kProgress)->GetComponent<platform::Slider>()->value(); }
    // Clicks a template button as a pointer would.
    void Click(const std::string& path) {
        platform::SceneObject* o = At(path);
        ASSERT_NE(o, nullptr) << path;
        // Press is called on the component directly, so this check is what keeps a test from
        // pressing a button the user could not see. A failed assertion leaves this helper, not the
        // calling test.
        ASSERT_TRUE(o->activeInHierarchy()) << path << " is not on screen";
        o->GetComponent<platform::Button>()->Press();
    }
};

TEST_F(MessageBoxTest, ProgressLabelRoundsToTheNearestWholePercent) {
    // 0.426 is 42.6 percent and shows as 43, while 0.004 is 0.4 percent and shows as 0. An exact
    // half goes up: 0.125 is 12.5 percent and shows as 13.
    const std::vector<std::pair<float, std::string>> cases = {
        {0.426f, "43%"}, {0.999f, "100%"}, {0.004f, "0%"}, {1.f, "100%"}, {0.f, "0%"}, {0.5f, "50%"}, {0.125f, "13%"}};
    // The last argument shows the bar; without it SetProgress would be ignored.
    MessageBox::ShowLoading("Downloading", nullptr, true);
    for (const auto& [progress, label] : cases) {
        MessageBox::SetProgress(progress);
        EXPECT_EQ(Label(kProgress + "/Percentage"), label) << progress;
        EXPECT_FLOAT_EQ(Bar(), progress);
        EXPECT_FLOAT_EQ(MessageBox::GetProgress(), progress);
    }
}

TEST_F(MessageBoxTest, ProgressIsIgnoredWhileTheBarIsHidden) {
    MessageBox::ShowLoading("Downloading", nullptr, true);
    MessageBox::SetProgress(0.3f);
    // Hiding the bar also sets it back to 0, but the label is not rewritten, which is why 30% is
    // still there further down.
    MessageBox::ShowLoading("Preparing Video", nullptr, false);
    EXPECT_TRUE(Shown(kLoading));
    EXPECT_FALSE(Shown(kProgress));
    EXPECT_EQ(Bar(), 0) << "the reset empties the bar";
    MessageBox::SetProgress(0.8f);
    EXPECT_EQ(Bar(), 0);
    EXPECT_EQ(Label(kProgress + "/Percentage"), "30%") << "the label keeps what it showed";
    EXPECT_EQ(MessageBox::GetProgress(), 0);

    MessageBox::ShowLoading("Downloading", nullptr, true);
    EXPECT_TRUE(Shown(kProgress));
    // NaN cannot be held to a range by comparing it with the limits, so it has to be caught on its
    // own.
    MessageBox::SetProgress(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Bar(), 0);
    EXPECT_TRUE(log->Contains("MessageBox: progress is not a number; the bar keeps its value"));
    // 7 is held to the upper limit of 1 and so shows as 100%.
    MessageBox::SetProgress(7);
    EXPECT_EQ(Label(kProgress + "/Percentage"), "100%") << "out of range is held to the bar's range";
}

TEST_F(MessageBoxTest, EachShowPassesThroughTheHiddenStateFirst) {
    struct Case {
        Enum::MessageType type;
        std::vector<bool> panels;
    };
    // The first state is the message panel, the second the loading panel; the last three are the
    // button groups, one of which is up per type.
    const std::vector<Case> cases = {{Enum::MessageType::OK, {true, false, true, false, false}},
                                     {Enum::MessageType::YES_NO, {true, false, false, true, false}},
                                     {Enum::MessageType::YES_NO_CANCEL, {true, false, false, false, true}}};
    for (const Case& c : cases) {
        // Each round starts with the loading panel up and the bar half full, so the message has
        // something to clear.
        MessageBox::ShowLoading("Downloading", nullptr, true);
        MessageBox::SetProgress(0.5f);
        MessageBox::ShowMessage(c.type, "Download finished.", nullptr);
        EXPECT_EQ(Panels(), c.panels) << static_cast<int>(c.type);
        EXPECT_EQ(Label(kWindow + "/Message"), "Download finished.");
        EXPECT_EQ(Bar(), 0);
        EXPECT_TRUE(Shown(kProgress)) << "the reset leaves the bar's own state alone";
    }
    MessageBox::ShowMessage(Enum::MessageType::YES_NO, "Do you want to save your video?", nullptr);
    // Now the other way round: the loading display has to take down an open message.
    MessageBox::ShowLoading("Loading prefab.", nullptr);
    EXPECT_EQ(Panels(), (std::vector<bool>{false, true, false, false, false}));
    EXPECT_EQ(Label(kLoading + "/Window/Message"), "Loading prefab.");
    EXPECT_EQ(Label(kWindow + "/Message"), "Do you want to save your video?") << "the old text stays behind";
    MessageBox::HideMessage();
    EXPECT_EQ(Panels(), (std::vector<bool>(5, false)));

    // No enumerator is expected for 9, so this takes the fallback path, which must still offer a
    // button to leave the box.
    MessageBox::ShowMessage(static_cast<Enum::MessageType>(9), "odd", nullptr);
    EXPECT_EQ(Panels(), (std::vector<bool>{true, false, true, false, false})) << "never a box without a button";
    EXPECT_TRUE(log->Contains("MessageBox: unknown message type 9; showing the OK button"));
}

TEST_F(MessageBoxTest, TheTemplatesButtonsCallTheirHandlers) {
    std::string called;
    // Makes a handler that adds its name to the text. Because it adds and does not assign, a
    // handler called twice gives "yesyes" and fails the comparison.
    auto record = [&called](const char* which) { return [&called, which] { called += which; }; };
    struct Case {
        Enum::MessageType type;
        std::string button, expected;
    };
    // The OK button has no callback of its own: it calls the one passed for yes.
    const std::vector<Case> cases = {
        {Enum::MessageType::OK, "/OKPanel/OK", "yes"},
        {Enum::MessageType::YES_NO, "/YesNoPanel/Yes", "yes"},
        {Enum::MessageType::YES_NO, "/YesNoPanel/No", "no"},
        {Enum::MessageType::YES_NO_CANCEL, "/YesNoCancelPanel/Yes", "yes"},
        {Enum::MessageType::YES_NO_CANCEL, "/YesNoCancelPanel/No", "no"},
        {Enum::MessageType::YES_NO_CANCEL, "/YesNoCancelPanel/Cancel", "cancel"},
    };
    for (const Case& c : cases) {
        called.clear();
        // All three callbacks are passed whatever the type, so a button wired to the wrong handler
        // shows up by name.
        MessageBox::ShowMessage(c.type, "?", record("yes"), record("no"), record("cancel"));
        Click(kWindow + c.button);
        EXPECT_EQ(called, c.expected) << c.button;
    }
    called.clear();
    MessageBox::ShowLoading("Downloading", record("cancel"), true);
    Click(kLoading + "/Window/Cancel");
    EXPECT_EQ(called, "cancel");
}

TEST_F(MessageBoxTest, AButtonWhoseCallbackDoesNotHideLeavesTheBoxUp) {
    int yes = 0;
    MessageBox::ShowMessage(Enum::MessageType::YES_NO, "Do you want to save the picture to your galery?",
                            [&yes] { ++yes; });
    Click(kWindow + "/YesNoPanel/Yes");
    // A hide put off to the next frame would have happened by the time the panels are checked.
    engine.Frame();
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(Panels(), (std::vector<bool>{true, false, false, true, false}));
    Click(kWindow + "/YesNoPanel/No");
    EXPECT_EQ(Panels(), (std::vector<bool>{true, false, false, true, false})) << "no callback: nothing happens";

    // A callback that shows the next message replaces this one at once.
    MessageBox::ShowMessage(Enum::MessageType::YES_NO, "Do you want to save your video?", [] {
        // This runs while the first message's yes callback is still being called, so the stored
        // callbacks are replaced in the middle of a click.
        MessageBox::ShowMessage(Enum::MessageType::OK, "Video has been saved.", [] { MessageBox::HideMessage(); });
    });
    Click(kWindow + "/YesNoPanel/Yes");
    EXPECT_EQ(Panels(), (std::vector<bool>{true, false, true, false, false}));
    EXPECT_EQ(Label(kWindow + "/Message"), "Video has been saved.");
    // Here the box goes away because the callback itself calls HideMessage.
    Click(kWindow + "/OKPanel/OK");
    EXPECT_EQ(Panels(), (std::vector<bool>(5, false)));
}

TEST_F(MessageBoxTest, ShowLoadingKeepsTheEarlierYesAndNoCallbacks) {
    int yes = 0, no = 0, cancel = 0, loadingCancel = 0;
    MessageBox::ShowMessage(
        Enum::MessageType::YES_NO_CANCEL, "?", [&] { ++yes; }, [&] { ++no; }, [&] { ++cancel; });
    // Replaces the cancel callback and leaves yes and no as the message stored them.
    MessageBox::ShowLoading("Downloading", [&] { ++loadingCancel; }, true);
    // The loading panel has one button, and it cancels.
    platform::SceneObject* loading = At(kLoading);
    const auto buttons = loading->GetComponentsInChildren<platform::Button>(true);
    ASSERT_EQ(buttons.size(), 1u);
    buttons[0]->Press();
    EXPECT_EQ(loadingCancel, 1);
    EXPECT_EQ(cancel, 0) << "the cancel callback is replaced";
    // The yes and no callbacks are still stored; only the handlers reach them now.
    MessageBox* box = MessageBox::Instance();
    // Called directly because the message panel is hidden now, and Click would refuse its buttons.
    box->YesButtonOnClick();
    box->NoButtonOnClick();
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(no, 1);
    // A message without them stores none.
    MessageBox::ShowMessage(Enum::MessageType::OK, "Download failed.", nullptr);
    box->YesButtonOnClick();
    box->NoButtonOnClick();
    box->CancelButtonOnClick();
    // One yes, one no and one loading cancel were counted earlier. A sum still at 3 shows that the
    // three calls above reached no old callback.
    EXPECT_EQ(yes + no + cancel + loadingCancel, 3);
}

TEST_F(MessageBoxTest, OneBoxForTheWholeRunMadeFromItsTemplate) {
    // The box is asked for after a scene change, so it has to come from its template and not from
    // the first scene.
    engine.scenes().LoadScene("second");
    engine.Frame();
    MessageBox* box = MessageBox::Instance();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(log->Texts(platform::LogLevel::Error).empty()) << "the template loads cleanly";
    // Living in the persistent scene is what lets the box outlast the scene load below.
    EXPECT_EQ(box->gameObject().scene(), &engine.scenes().persistentScene());
    MessageBox::ShowMessage(Enum::MessageType::OK, "File has been downloaded.", nullptr);
    engine.scenes().LoadScene("box_scene");
    engine.Frame();
    EXPECT_EQ(MessageBox::Instance(), box);
    EXPECT_TRUE(Shown(kMessage)) << "the box stays up across a scene load";
    // A second copy brought along later removes itself.
    auto tmpl = platform::Resources::Load<platform::Template>("!TesselKit/Prefab/MessageBox");
    ASSERT_TRUE(tmpl);
    // The Ref turns false when its object is destroyed, so the copy can be checked after it has
    // removed itself; a raw pointer would dangle.
    platform::Ref<platform::SceneObject> copy(platform::Instantiate(tmpl));
    ASSERT_TRUE(copy);
    // The copy is still there right after it is made; its removal is complete after this frame.
    engine.Frame();
    EXPECT_FALSE(copy) << "the copy's whole object is gone";
    // The copy must take neither the instance nor the open message with it.
    EXPECT_EQ(MessageBox::Instance(), box);
    EXPECT_TRUE(Shown(kMessage));
}

}  // namespace
