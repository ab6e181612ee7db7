/*
 * Drives the notification manager and its box in the box_scene fixture frame by frame, then reads
 * the result from the scene objects and the captured log. The fixture loads the scene and runs two
 * frames, so a test starts with a registered, hidden box. Text given to the manager ends up in the
 * box's Line label, and the OnDialogClosed entries in the log tell how often the box closed.
 * Timers are checked by counting frames of 1/8 s.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "UiTest.h"
#include "platform/core/Event.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/Text.h"
#include "ui/DialogSystem/NotificationBox.h"
#include "ui/DialogSystem/NotificationConfig.h"
#include "ui/DialogSystem/NotificationManager.h"

using TesselKit::DialogSystem::DialogText;
using TesselKit::DialogSystem::NotificationBox;
using TesselKit::DialogSystem::NotificationConfig;
using TesselKit::DialogSystem::NotificationManager;

namespace {

const std::string kBox = "/NotificationBox/Canvas/Box";

class NotificationTest : public ui_test::UiTest {
protected:
    NotificationTest() {
        engine.scenes().LoadScene("box_scene");
        engine.Frame();  // the box registers itself and hides
        engine.Frame();  // the manager it made runs
    }
    // The hook is static and would outlive the test. The one set below also captures an event
    // local to its test body, which is gone by now.
    ~NotificationTest() override { NotificationManager::connectGallerySaveResult = nullptr; }

    std::string Line() { return At(kBox + "/Line")->GetComponent<platform::Text>()->text; }
    // Counts entries that are exactly "OnDialogClosed"; a longer text containing it is not
    // counted.
    long Closes() {
        const auto texts = log->Texts();
        return std::count(texts.begin(), texts.end(), "OnDialogClosed");
    }
};

TEST_F(NotificationTest, TheBoxRegistersItselfAndStartsHidden) {
    ASSERT_TRUE(NotificationManager::HasInstance());
    NotificationBox* box = At(kBox)->GetComponent<NotificationBox>();
    EXPECT_EQ(NotificationManager::Instance()->notificationBox.get(), box);
    EXPECT_FALSE(Shown(kBox));
    EXPECT_TRUE(log->Texts(platform::LogLevel::Error).empty());
}

TEST_F(NotificationTest, TwoNotificationsOneSecondApartAreBothClosedByTheFirstTimer) {
    NotificationManager* manager = NotificationManager::Instance();
    manager->SetNotification("first");
    EXPECT_TRUE(Shown(kBox));
    EXPECT_TRUE(Shown(kBox + "/Line"));
    EXPECT_FALSE(Shown(kBox + "/Title")) << "no title: the title label stays as the last close left it";
    RunSeconds(1);
    manager->SetNotification("second");
    EXPECT_EQ(Line(), "second");
    // Stops one frame short of the first timer's end: 1 + 2 - 0.125 = 2.875 s. The single frame
    // that follows makes it 3 s.
    RunSeconds(2 - kFrame);
    EXPECT_TRUE(Shown(kBox));
    EXPECT_EQ(Closes(), 0);
    engine.Frame();  // 3 seconds after the first, 2 after the second
    EXPECT_FALSE(Shown(kBox));
    EXPECT_FALSE(Shown(kBox + "/Line"));
    EXPECT_EQ(Closes(), 1);
    // The second timer would have ended 4 s after the start. This runs on to 6 s, so a timer still
    // alive would show up as a second close.
    RunSeconds(3);
    EXPECT_EQ(Closes(), 1) << "closing stopped the second timer";
}

TEST_F(NotificationTest, CaptureResultsBecomeOneLineForThreeSeconds) {
    // Stands in for the gallery saver's result event.
    platform::Event<std::string, bool> saveResult;
    NotificationManager::connectGallerySaveResult = [&saveResult](NotificationManager& m) {
        saveResult.AddListener(&m, &NotificationManager::SetCaptureDialog);
    };
    // The hook is read when the manager first runs: a fresh manager picks it up.
    platform::Destroy(&NotificationManager::Instance()->gameObject());
    // Lets the destroy take effect before Instance() is asked for a manager again.
    engine.Frame();
    NotificationManager* manager = NotificationManager::Instance();
    // The box registered itself with the manager that was just destroyed, so the new one has to be
    // given the box by hand.
    manager->notificationBox = At(kBox)->GetComponent<NotificationBox>();
    engine.Frame();

    saveResult.Invoke("image", true);
    EXPECT_TRUE(Shown(kBox));
    EXPECT_EQ(Line(), "Image has been saved.");
    // Arrives while the first line is still up and replaces it. No frame passes between the two,
    // so both times end together.
    saveResult.Invoke("video", false);
    EXPECT_EQ(Line(), "Video has not been saved.");
    RunSeconds(3);
    EXPECT_FALSE(Shown(kBox));
}

TEST_F(NotificationTest, CaptureDialogText) {
    struct Case {
        std::string fileType;
        bool saved;
        std::string line;
    };
    // Only the first letter is raised, and a capital stays as it is. The last case starts with a
    // two-byte UTF-8 letter, so raising a single byte would not be enough.
    const std::vector<Case> cases = {{"image", true, "Image has been saved."},
                                     {"video", false, "Video has not been saved."},
                                     {"Video", true, "Video has been saved."},
                                     {"\xc3\xa9tude", true, "\xc3\x89tude has been saved."}};
    for (const Case& c : cases) EXPECT_EQ(NotificationConfig::CaptureDialog(c.fileType, c.saved), c.line);

    EXPECT_EQ(NotificationConfig::CaptureDialog("", true), "");
    EXPECT_TRUE(log->Contains("NotificationConfig.CaptureDialog: There is no first letter"));
    NotificationManager::Instance()->SetCaptureDialog("", true);
    EXPECT_FALSE(Shown(kBox)) << "an empty file type shows nothing";
}

TEST_F(NotificationTest, ANoticeIsAFormatStringWithoutArguments) {
    NotificationManager* manager = NotificationManager::Instance();
    // Doubled braces are the escape for literal ones, so one pair is left in the label.
    manager->SetNotification("Saved to {{Pictures}}");
    EXPECT_EQ(Line(), "Saved to {Pictures}");
    // A placeholder without an argument, a lone closing brace and a lone opening brace. Each is
    // refused before it reaches the label, which keeps the last good text.
    for (const std::string bad : {"Saved {0}", "a } b", "{"}) {
        log->Clear();
        manager->SetNotification(bad);
        EXPECT_EQ(Line(), "Saved to {Pictures}") << bad;
        EXPECT_TRUE(log->Contains("NotificationManager: \"" + bad +
                                  "\" is not a format string without arguments; nothing is shown"))
            << bad;
    }
}

TEST_F(NotificationTest, TitleAndContentGoToTheirLabelsAndCloseHidesThemAll) {
    NotificationBox* box = At(kBox)->GetComponent<NotificationBox>();
    int hides = 0;
    box->onHide.AddListener([&hides] { ++hides; });
    // One title, two content lines and a time of 1 s. The box has a label for the first line only,
    // so the second is logged and dropped.
    box->SetText(DialogText{"Capture", {"Picture has been saved.", "one line too many"}}, 1);
    EXPECT_TRUE(Shown(kBox + "/Title"));
    EXPECT_EQ(At(kBox + "/Title")->GetComponent<platform::Text>()->text, "Capture");
    EXPECT_EQ(Line(), "Picture has been saved.");
    EXPECT_TRUE(log->Contains("NotificationBox /NotificationBox/Canvas/Box: no label for content line 2; the rest is "
                              "left out"));
    RunSeconds(1);
    EXPECT_FALSE(Shown(kBox));
    EXPECT_FALSE(Shown(kBox + "/Title"));
    EXPECT_EQ(hides, 1);
    box->SetButton({});
    EXPECT_FALSE(Shown(kBox)) << "buttons do nothing";
}

TEST_F(NotificationTest, WithoutABoxNothingIsShown) {
    // Changing the scene takes the box away, so the manager has nowhere to show the text and logs
    // it instead.
    engine.scenes().LoadScene("second");
    engine.Frame();
    NotificationManager::Instance()->SetNotification("lost");
    EXPECT_TRUE(log->Contains("NotificationManager: no notification box in use; \"lost\" is not shown"));
}

}  // namespace
