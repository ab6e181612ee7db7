/*
 * Plays resource videos, downloads and streams through the video controller and checks its screen,
 * labels, slider, sound and messages. ShowVideo starts loading. The video then either becomes
 * ready and plays, or the controller closes it and shows a message. The download service is a set
 * of replaceable functions shared by the whole process, and the addresses come from settings, so
 * the fixture puts both back after each test. Times follow from the 4 s demo video and frames of
 * 1/8 s.
 */
#include <fstream>

#include "UiTest.h"
#include "TestServer.h"
#include "foundation/Config.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/folders/FileUtil.h"
#include "platform/folders/Settings.h"
#include "platform/ui/Text.h"
#include "ui/AudioController.h"
#include "ui/MessageBox.h"
#include "ui/PlayVideoButton.h"
#include "ui/VideoController.h"
#include "ui/VideoData.h"

using namespace TesselKit;
using VType = TesselKit::Enum::VideoType;
namespace fs = std::filesystem;

namespace {

// The app's templates of the video controller, the audio controller and the message box, and its
// demo video (4 s) among the test's resources, with a damaged copy beside it.
class VideoControllerTest : public ui_test::UiTest {
protected:
    // The order matters: the files must be in place and the resource cache emptied before the
    // controller is first asked for, since its own template is among them. The download functions
    // are saved before a test can replace them.
    VideoControllerTest() {
        const fs::path src = fs::path(KESTREL_SOURCE_CONTENT_DIR) / "Resources/!TesselKit";
        const fs::path dst = ui_test::Content() / "Resources/!TesselKit";
        fs::create_directories(dst / "Prefab");
        fs::create_directories(dst / "Video");
        for (const char* p : {"Prefab/VideoController.prefab", "Prefab/AudioController.prefab", "Video/demo.mp4"})
            fs::copy_file(src / p, dst / p, fs::copy_options::overwrite_existing);
        // A file that exists but holds 3000 equal bytes and no video, so failing to open is tested
        // apart from failing to find.
        std::ofstream(dst / "Video/broken.mp4", std::ios::binary) << std::string(3000, '\x17');
        platform::Resources::ClearCache();
        saved = VideoController::downloads();
        c = VideoController::Instance();
    }
    // The replaced download functions capture locals of the test body by reference, so they must
    // not stay in place for the next test.
    ~VideoControllerTest() override {
        VideoController::downloads() = saved;
        platform::Settings::ClearOverrides();
    }

    std::string MessageText() {
        return At("/MessageBox/Canvas/MessagePanel/Window/Message")->GetComponent<platform::Text>()->text;
    }
    // Reads the panel's own flag and ignores its parents.
    bool MessageShown() { return At("/MessageBox/Canvas/MessagePanel")->activeSelf(); }
    std::string TimeText() { return c->timeLabel->text; }

    VideoController::Downloads saved;
    VideoController* c = nullptr;
};

TEST_F(VideoControllerTest, TheVideoListGivesFilesAndNames) {
    fs::create_directories(ui_test::Content() / "Resources/!TesselKit/Data");
    std::ofstream(ui_test::Content() / "Resources/!TesselKit/Data/VideoData.xml") << R"(<?xml version="1.0" encoding="utf-8"?>
<ArrayOfVideoData>
  <VideoData><id>1</id><name>intro</name><fileName>intro.mp4</fileName></VideoData>
  <VideoData><id>2</id><name>demo</name><fileName>demo</fileName></VideoData>
  <VideoData><id>3</id><name>intro</name><fileName>other.mp4</fileName></VideoData>
</ArrayOfVideoData>
)";
    // The list is kept once read. Forgetting it first makes the new file count, and forgetting it
    // again at the end keeps these entries out of later tests.
    VideoDataContainer::ForgetInstance();
    EXPECT_EQ(VideoDataContainer::GetFiles(), (std::vector<std::string>{"intro.mp4", "demo", "other.mp4"}));
    // Two entries are called "intro". The map keeps the first one's file, so "other.mp4" appears
    // only in the plain list above.
    EXPECT_EQ(VideoDataContainer::GetNamesAndFiles(),
              (std::map<std::string, std::string>{{"intro", "intro.mp4"}, {"demo", "demo"}}));
    VideoDataContainer::ForgetInstance();
}

TEST_F(VideoControllerTest, AResourceVideoPlaysToItsEndWithItsSound) {
    // Set before the video starts, so that its sound can take the volume over.
    AudioController::SetVolume(Enum::AudioType::BGM, 0.7f);
    int ready = 0, closed = 0;
    VideoController::ShowVideo(VType::RESOURCE, "demo", [&] { ++ready; }, [&] { ++closed; });
    EXPECT_TRUE(c->isLoading());
    RunSeconds(1);  // prepared at the first one-second check
    ASSERT_EQ(ready, 1);
    EXPECT_TRUE(c->UI->activeSelf());
    EXPECT_EQ(c->screen->texture, c->videoPlayer->texture());
    EXPECT_EQ(c->videoFileName, "demo") << "the name stays as given";
    EXPECT_TRUE(c->videoPlayer->isPlaying());
    EXPECT_EQ(c->playButtonLabel->text, "Pause");
    EXPECT_TRUE(c->audioSource->isPlaying());
    EXPECT_FLOAT_EQ(c->audioSource->volume, 0.7f) << "the music volume";

    // Two seconds into a video of 4 s, so the slider stands at 2 / 4 = 0.5.
    RunSeconds(2);
    EXPECT_EQ(TimeText(), "00:00:02/00:00:04");
    EXPECT_NEAR(c->timeSlider->value(), 0.5f, 0.01f);
    // Together 4.5 s of playing time, which is past the end. The time label stops at the video's
    // length.
    RunSeconds(2.5f);
    EXPECT_FALSE(c->videoPlayer->isPlaying());
    EXPECT_EQ(c->playButtonLabel->text, "Play");
    EXPECT_EQ(TimeText(), "00:00:04/00:00:04");
    EXPECT_FALSE(c->audioSource->isPlaying());
    EXPECT_TRUE(c->UI->activeSelf()) << "no auto close";

    c->PlayVideo();  // from the end: again from the start
    EXPECT_TRUE(c->videoPlayer->isPlaying());
    EXPECT_DOUBLE_EQ(c->videoPlayer->time(), 0);
    // Reaching the end left the screen up, so it takes this call to hide it.
    c->CloseVideo();
    EXPECT_FALSE(c->UI->activeSelf());
    EXPECT_EQ(closed, 1);
}

TEST_F(VideoControllerTest, SeekingMovesTheTimeLabelAndSlider) {
    VideoController::ShowVideo(VType::RESOURCE, "demo");
    RunSeconds(1);
    c->PlayVideo();  // pause
    EXPECT_EQ(c->playButtonLabel->text, "Play");
    // The slider holds a share of the length: 0.75 of 4 s is 3 s. Seeking also resumes the paused
    // video.
    c->timeSlider->SetValue(0.75f);  // the seek bar's change
    EXPECT_TRUE(c->videoPlayer->isPlaying());
    EXPECT_DOUBLE_EQ(c->videoPlayer->time(), 3);
    // One frame of playing takes the time to 3.125 s. The label shows whole seconds, while the
    // slider moves on to 3.125 / 4, about 0.78.
    engine.Frame();
    EXPECT_EQ(TimeText(), "00:00:03/00:00:04");
    EXPECT_NEAR(c->timeSlider->value(), 3.125f / 4, 0.01f);
    EXPECT_NEAR(c->audioSource->time(), 3.125f, 0.05f);
}

TEST_F(VideoControllerTest, AVideoThatCannotPlayClosesWithAMessage) {
    platform::Settings::SetOverride("streamingUrl", "");
    // A missing file and an unreadable one must end in the same way, with the same message.
    const std::vector<std::tuple<VType, std::string, std::string>> cases = {
        {VType::RESOURCE, "nothing_here", VideoController::kPlayFailed},
        {VType::RESOURCE, "broken", VideoController::kPlayFailed},
    };
    for (const auto& [type, name, message] : cases) {
        SCOPED_TRACE(name);
        int closed = 0;
        // Removes the message left by the round before, so that the one found below belongs to
        // this video.
        MessageBox::HideMessage();
        VideoController::ShowVideo(type, name, nullptr, [&] { ++closed; });
        RunSeconds(2);
        EXPECT_TRUE(MessageShown());
        EXPECT_EQ(MessageText(), message);
        EXPECT_FALSE(c->UI->activeSelf());
        EXPECT_FALSE(c->isLoading());
        // The close callback also runs for a video that never played.
        EXPECT_EQ(closed, 1);
    }
}

TEST_F(VideoControllerTest, FailedDownloadsAndStreamsSayTheDownloadFailed) {
    // A download service whose downloads fail when the test says so.
    std::vector<std::string> started, stopped;
    // Holds the controller's failure callback, so the test decides when the download fails.
    MonoSingleton<VideoController>::Callback fail;
    // Reports the file as not there, which makes the controller start a download.
    VideoController::downloads().check = [](const std::string&) { return false; };
    VideoController::downloads().start = [&](const std::string& url, const std::string& file, MonoSingleton<VideoController>::Callback,
                                             MonoSingleton<VideoController>::Callback failed) {
        started.push_back(url + "|" + file);
        fail = std::move(failed);
    };
    VideoController::downloads().stop = [&](const std::string& file) { stopped.push_back(file); };
    platform::Settings::SetOverride("storageUrl", "https://storage.example/");
    VideoController::ShowVideo(VType::DOWNLOAD, "lesson.mp4");
    // Long enough for several one-second checks. The download must still have been started just
    // once, with the storage address and the file name joined as its URL.
    RunSeconds(3);
    ASSERT_EQ(started, (std::vector<std::string>{Config::URL_STORAGE() + "lesson.mp4|lesson.mp4"}));
    EXPECT_TRUE(c->isLoading()) << "waiting for the download";
    fail();
    EXPECT_EQ(MessageText(), VideoController::kDownloadFailed);
    EXPECT_FALSE(c->isLoading());
    // A failure also stops the download, under the file name it was started with.
    EXPECT_EQ(stopped, (std::vector<std::string>{"lesson.mp4"}));

    // A stream without a streaming address, and one whose server is not there.
    for (const std::string& base : {std::string(""), "http://127.0.0.1:" + std::to_string(platform::testing::UnusedPort()) + "/"}) {
        SCOPED_TRACE(base);
        MessageBox::HideMessage();
        platform::Settings::SetOverride("streamingUrl", base);
        platform::Settings::SetOverride("storageUrl", "");
        VideoController::ShowVideo(VType::STREAM, "live.mp4");
        // Waits for a condition instead of a fixed number of frames, because a refused connection
        // takes real time and not frame time.
        ASSERT_TRUE(platform::testing::FramesUntil(engine, [&] { return !c->isLoading(); }));
        EXPECT_TRUE(MessageShown());
        EXPECT_EQ(MessageText(), VideoController::kDownloadFailed);
        EXPECT_FALSE(c->UI->activeSelf());
    }
}

TEST_F(VideoControllerTest, ADownloadedVideoThatIsAlreadyThereNeedsNoNetwork) {
    int starts = 0;
    // Looks for the real file, so the copy below has to be in this folder before ShowVideo is
    // called.
    VideoController::downloads().check = [](const std::string& f) { return fs::exists(Config::STREAMING_PATH_ANDROID() + f); };
    VideoController::downloads().start = [&](const std::string&, const std::string&, MonoSingleton<VideoController>::Callback,
                                             MonoSingleton<VideoController>::Callback) { ++starts; };
    fs::create_directories(Config::STREAMING_PATH_ANDROID());
    fs::copy_file(fs::path(KESTREL_SOURCE_CONTENT_DIR) / "Resources/!TesselKit/Video/demo.mp4",
                  Config::STREAMING_PATH_ANDROID() + "kept.mp4", fs::copy_options::overwrite_existing);
    VideoController::ShowVideo(VType::DOWNLOAD, "kept.mp4");
    RunSeconds(1);
    // A file already present goes straight to playing, without a call to the download's start
    // function.
    EXPECT_EQ(starts, 0);
    EXPECT_TRUE(c->videoPlayer->isPlaying()) << c->videoPlayer->lastError();
}

TEST_F(VideoControllerTest, ThePlayButtonShowsAPreparingBoxThatTheVideoClosesOrTheUserCancels) {
    auto* b = platform::SceneObject::Create("PlayDemo")->AddComponent<TesselKit::UI::PlayVideoButton>();
    b->videoType = VType::RESOURCE;
    b->fileName = "demo";
    b->videoName = "The demo";
    // The loading box must be up right after the click, before the video is ready.
    b->OnClick();
    EXPECT_TRUE(At("/MessageBox/Canvas/LoadingPanel")->activeSelf());
    RunSeconds(1);
    EXPECT_FALSE(At("/MessageBox/Canvas/LoadingPanel")->activeSelf()) << "ready: the box goes";
    EXPECT_TRUE(c->videoPlayer->isPlaying());

    c->CloseVideo();
    b->OnClick();
    // Comes before a frame has run since the click, so the video is still loading when it is
    // cancelled.
    TesselKit::UI::PlayVideoButton::CancelPlayVideo();
    EXPECT_FALSE(At("/MessageBox/Canvas/LoadingPanel")->activeSelf());
    EXPECT_FALSE(c->isLoading());
    // Runs past the one-second check at which the video would have become ready. A cancelled video
    // must not open or start playing then.
    RunSeconds(2);
    EXPECT_FALSE(c->UI->activeSelf());
    EXPECT_FALSE(c->videoPlayer->isPlaying());
}

}  // namespace
