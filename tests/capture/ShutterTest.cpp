// The shutter's press and hold rule, file names, what a photo hides, and the video capture's
// asynchronous end, in the booth fixture scene on a headless engine (no drawing: photos are black).
#include <chrono>

#include "CaptureTest.h"
#include "capture/CaptureButton.h"
#include "capture/CaptureController.h"
#include "capture/CaptureIndicator.h"
#include "capture/CaptureManager.h"
#include "platform/core/SceneObject.h"
#include "platform/graphics/Camera.h"
#include "platform/ui/Text.h"

namespace {

using namespace TesselKit::Capture;
using TesselKit::Gallery::GalleryPath;
using capture_test::CaptureTest;

// The C calendar counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
// The -1 leaves it to the library to find out whether summer time applies; a fixed value could
// move the hour and with it the expected file name.
std::chrono::system_clock::time_point Local(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// What reached the gallery saver.
struct Saves {
    // Sorted by the data pointer: a photo arrives with its bytes, a video with none, since it is
    // already a file.
    std::vector<GalleryPath> images, videos;
    platform::Event<const GalleryPath&, const std::string*>::ListenerId id = 0;
    Saves() {
        id = CaptureManager::onTrySave.AddListener([this](const GalleryPath& p, const std::string* data) {
            (data ? images : videos).push_back(p);
        });
    }
    // The event is static and its listener points into this object, so it must be taken off before
    // the object goes. The test without listeners also relies on the count being back at zero.
    ~Saves() { CaptureManager::onTrySave.RemoveListener(id); }
};

TEST(CaptureNamesTest, FileNamesAreThePrefixTheLocalTimeAndTheExtension) {
    struct Case {
        FileNameConfig config;
        std::chrono::system_clock::time_point when;
        const char* expected;
    };
    const Case cases[] = {
        {CaptureConfig::image, Local(2024, 3, 5, 14, 7, 9), "Screenshot2024-03-05-140709.png"},
        {CaptureConfig::video, Local(2024, 3, 5, 14, 7, 9), "Recording2024-03-05-140709.mp4"},
        {CaptureConfig::image, Local(1999, 12, 31, 23, 59, 59), "Screenshot1999-12-31-235959.png"},
        {CaptureConfig::video, Local(2025, 1, 1, 0, 0, 0), "Recording2025-01-01-000000.mp4"},
    };
    for (const Case& c : cases) EXPECT_EQ(CaptureManager::GetFileName(c.config, c.when), c.expected);
    // Two photos within one second share the name.
    const auto t = Local(2024, 3, 5, 14, 7, 9);
    // The time starts on a whole second, so 900 ms later is still second 09, and the name has no
    // finer part.
    EXPECT_EQ(CaptureManager::GetFileName(CaptureConfig::image, t),
              CaptureManager::GetFileName(CaptureConfig::image, t + std::chrono::milliseconds(900)));
    const GalleryPath p = CaptureManager::GetGalleryPath(CaptureConfig::video, "/tmp/x.mp4");
    EXPECT_EQ(p.album, "DinosaurVivo+");
    EXPECT_EQ(p.source, "/tmp/x.mp4");
    EXPECT_EQ(p.fileName.rfind("Recording", 0), 0u);
}

TEST(CaptureNamesTest, NobodyListeningDropsTheCaptureQuietly) {
    platform::ScopedLogCapture log;
    // A condition for the rest of the test: with a listener left over from elsewhere, silence
    // would prove nothing.
    ASSERT_EQ(CaptureManager::onTrySave.listenerCount(), 0);
    CaptureManager::TrySaveImage("png");
    CaptureManager::TrySaveVideo("/tmp/none.mp4");
    EXPECT_TRUE(log->Texts().empty());
}

class ShutterTest : public CaptureTest {
protected:
    void SetUp() override { LoadBooth(); }
    CaptureController& Controller() { return *CaptureController::Instance(); }
    bool Recording() { return Controller().GetVideoCapture()->IsCapturing(); }
    // Returns once the file has been handed over, which is later than the moment the recording is
    // stopped.
    void RunUntilNotCapturing() { WaitForVideo(*Controller().GetVideoCapture()); }
};

// The length of the hold decides between photo and video, and the recording starts during the
// hold, not at the release. A running recording is then ended by the next press, whose release
// must not be taken for a photo.
TEST_F(ShutterTest, AShortPressTakesAPhotoAndAHeldOneRecords) {
    struct Case {
        float held;
        bool photo, recording;
    };
    // The limit lies between 1.4 s and 1.6 s, and the values on both sides keep it there.
    const Case cases[] = {{0.1f, true, false}, {1.0f, true, false}, {1.4f, true, false}, {1.6f, false, true}, {2.5f, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("held " + std::to_string(c.held) + " s");
        // Made anew for each case, so the counts start at zero and the previous listener is gone.
        Saves saves;
        log->Clear();
        Press("/UI/Shutter");
        RunSeconds(c.held);
        Release("/UI/Shutter");
        RunFrames(4);
        EXPECT_EQ(saves.images.size(), c.photo ? 1u : 0u);
        EXPECT_EQ(Recording(), c.recording);
        EXPECT_EQ(At("/UI/Indicator")->activeSelf(), c.recording) << "the indicator shows while recording";
        EXPECT_TRUE(log->Contains("Pointer Down"));
        // The release is logged only when it leads to a photo, so the log shows which way the
        // press went.
        EXPECT_EQ(log->Contains("Pointer Up"), c.photo) << "a release after the recording started does nothing";
        if (c.recording) {
            // The indicator counts the recording's time on the engine's clock: 2.37 s in.
            RunSeconds(3.8f - c.held);
            // The press was 3.8 s and 4 frames ago, about 3.87 s, and the recording began some 1.5
            // s into it. The 2.37 s left are cut to whole seconds, giving 00:02.
            EXPECT_EQ(At("/UI/Indicator/Time")->GetComponent<platform::Text>()->text, "00:02");
            // The next press stops it; its release takes no photo while the video is finishing.
            Press("/UI/Shutter");
            EXPECT_FALSE(At("/UI/Indicator")->activeSelf());
            EXPECT_TRUE(Recording()) << "capturing until the file is handed over";
            Release("/UI/Shutter");
            // The file is finished on another thread, so the save can only be counted after this
            // wait.
            RunUntilNotCapturing();
            EXPECT_FALSE(Recording());
            ASSERT_EQ(saves.videos.size(), 1u);
            EXPECT_EQ(saves.videos[0].fileName.rfind("Recording", 0), 0u);
            EXPECT_EQ(saves.images.size(), 0u);
            EXPECT_TRUE(log->Contains("Start Record"));
            EXPECT_TRUE(log->Contains("Recording stopped"));
            EXPECT_TRUE(log->Contains("FinishWriting: " + saves.videos[0].source));
            EXPECT_TRUE(log->Contains("saving video to " + saves.videos[0].source));
        }
    }
}

// Cameras that are not in the capture list are switched off at the release, stay off while the
// screen is read, and come back by themselves. The main camera is in the list and stays on
// throughout.
TEST_F(ShutterTest, ThePhotoHidesTheCamerasOutsideTheCaptureList) {
    ImageCapture* photo = Controller().ScreenCapture();
    ASSERT_TRUE(photo->IgnoredCamera());
    ASSERT_EQ(photo->IgnoredCamera()->size(), 1u);
    EXPECT_EQ((*photo->IgnoredCamera())[0]->gameObject().name(), "UI Camera");

    std::vector<bool> uiCameraShown;
    Controller().AddScreenCaptureListener([&] { uiCameraShown.push_back(At("/UI Camera")->activeSelf()); },
                                          [&] { uiCameraShown.push_back(At("/UI Camera")->activeSelf()); });
    Saves saves;
    Press("/UI/Shutter");
    EXPECT_TRUE(At("/UI Camera")->activeSelf()) << "the press alone takes nothing";
    Release("/UI/Shutter");
    EXPECT_FALSE(At("/UI Camera")->activeSelf()) << "hidden for the frame that is read";
    EXPECT_TRUE(At("/Main Camera")->activeSelf());
    RunFrames(4);
    EXPECT_TRUE(At("/UI Camera")->activeSelf()) << "shown again";
    // The start listener still sees the camera on and the end listener still sees it off, so the
    // first is called before the hiding and the second before the showing.
    EXPECT_EQ(uiCameraShown, (std::vector<bool>{true, false}));
    EXPECT_EQ(saves.images.size(), 1u);
    // The listeners hold references to a variable of this test, so they must be gone before it
    // ends.
    CaptureController::ResetCaptureListener(*photo);
    EXPECT_EQ(photo->onCaptureStart.listenerCount(), 0);
}

TEST_F(ShutterTest, WithoutACaptureListNoCameraIsHidden) {
    ImageCapture fresh;
    EXPECT_FALSE(fresh.IgnoredCamera());
    CaptureController& c = Controller();
    // The controller owns its capture, so the original is set aside here and put back at the end.
    auto saved = std::move(c.screenCapture);
    c.screenCapture = std::make_unique<ImageCapture>();
    c.StartRoutine(c.screenCapture->StartCapture());
    EXPECT_TRUE(At("/UI Camera")->activeSelf());
    // Lets the routine finish while its capture still exists; putting the original back destroys
    // the fresh one.
    RunFrames(4);
    c.screenCapture = std::move(saved);
}

TEST_F(ShutterTest, TryDeactivateEndsOnlyARunningRecording) {
    // Nothing is recording yet, so the call must change neither the stop flag nor the indicator.
    Controller().TryDeactivate();
    EXPECT_FALSE(Controller().IsStopRecording());
    EXPECT_FALSE(Recording());
    EXPECT_FALSE(At("/UI/Indicator")->activeSelf());

    Controller().ToggleRecording();
    RunFrames(2);
    ASSERT_TRUE(Recording());
    Controller().TryDeactivate();
    EXPECT_FALSE(Controller().IsStopRecording()) << "cleared again by DeactivateRecording";
    // Ending is asynchronous here too: the flag is already cleared while the file is still being
    // finished.
    RunUntilNotCapturing();
    EXPECT_FALSE(Recording());
}

// The controller is destroyed in the middle of a recording. The half-written file must be thrown
// away, and nothing may arrive among the videos.
TEST_F(ShutterTest, AnEngineStoppedMidRecordingLeavesNoFile) {
    Controller().ToggleRecording();
    RunFrames(30);
    ASSERT_TRUE(Recording());
    // Makes sure that there is something to clean up; without it the zero counts below could pass
    // for the wrong reason.
    EXPECT_GT(FilesIn(capture_test::Root() / "XDG_CACHE_HOME"), 0u) << "the recording is being written";
    platform::Destroy(&Controller().gameObject());
    // Gives the engine a frame in which to carry out the destruction.
    RunFrames(1);
    EXPECT_EQ(FilesIn(capture_test::Root() / "XDG_CACHE_HOME" / "kestrel" / "recordings"), 0u);
    EXPECT_EQ(FilesIn(capture_test::Videos()), 0u);
}

}  // namespace
