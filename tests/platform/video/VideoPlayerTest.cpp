/*
 * Plays a short demo video from disk and from a local web server, and checks time, picture, sound,
 * events and errors. The fixture points the app's folders into a temporary directory, joins a
 * VideoPlayer to an AudioSource and counts its events. A test sets the address, calls Prepare or
 * Play, and runs frames: preparing needs at least one, and playback moves on 0.125 s with each.
 * Errors arrive through a listener, so tests look at the collected messages.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TestServer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/folders/FileUtil.h"
#include "platform/folders/Folders.h"
#include "platform/folders/TestFolders.h"
#include "platform/log/Log.h"
#include "platform/video/VideoPlayer.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The app's demo video: 4 s, 320 x 180 at 15 pictures a second, a tone on its sound track.
const fs::path kDemo = fs::path(KESTREL_SOURCE_CONTENT_DIR) / "Resources/!TesselKit/Video/demo.mp4";

class VideoPlayerTest : public ::testing::Test {
protected:
    VideoPlayerTest() {
        // The streamed-video cache goes under the test's folder: the variable is read by Configure.
        env.Set("XDG_CACHE_HOME", (dir / "cache").string());
        FolderOptions options;
        options.dataDir = dir / "data";
        Folders::Configure(options);
        SceneObject* o = SceneObject::Create("Video");
        // Kept inactive until both components are set up and the listeners are attached, so that
        // nothing starts on its own.
        o->SetActive(false);
        audio = o->AddComponent<AudioSource>();
        audio->playOnAwake = false;
        player = o->AddComponent<VideoPlayer>();
        player->playOnAwake = false;
        player->source = VideoSource::Url;
        player->SetTargetAudioSource(0, audio);
        player->loopPointReached.AddListener([this](VideoPlayer*) { ++ends; });
        player->errorReceived.AddListener([this](VideoPlayer*, std::string why) { errors.push_back(why); });
        o->SetActive(true);
    }
    // Eight frames make a second, and adding 0.5 rounds to the nearest whole frame: 2 s gives 16
    // frames.
    void RunSeconds(float s) { engine.RunFrames(static_cast<int>(s * 8 + 0.5f)); }
    // Binary mode keeps the bytes as given. The stream is a temporary that closes at the end of
    // its statement, so the file is complete when the path is returned.
    fs::path Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }

    // A step of 0.125 s is exact in binary, so 16 frames add up to 2 s with no rounding drift.
    Engine engine{Engine::Options{0.125f}};
    ScopedLogCapture log;
    platform::testing::TempDir dir;
    platform::testing::ScopedEnv env;
    // Both pointers refer to components of the object made in the constructor.
    AudioSource* audio = nullptr;
    VideoPlayer* player = nullptr;
    int ends = 0;
    std::vector<std::string> errors;
};

TEST_F(VideoPlayerTest, AVideoPlaysToItsEndWithItsSound) {
    player->url = kDemo.string();
    player->Prepare();
    EXPECT_TRUE(player->isPreparing());
    // Prepare only starts the work; this frame finishes it. The ASSERT stops here on failure, as
    // the lines below need the texture.
    engine.Frame();
    ASSERT_TRUE(player->isPrepared()) << player->lastError();
    EXPECT_NEAR(player->length(), 4.0, 0.01);
    ASSERT_TRUE(player->texture());
    EXPECT_EQ(player->texture()->width(), 320);
    EXPECT_EQ(player->texture()->height(), 180);
    // The first picture is there before playing: sky at the top, meadow at the bottom.
    const Color32 sky = player->texture()->GetPixel(160, 170), meadow = player->texture()->GetPixel(160, 10);
    EXPECT_GT(sky.b, sky.r);
    EXPECT_GT(meadow.g, meadow.b);
    ASSERT_TRUE(player->audioClip());
    EXPECT_NEAR(player->audioClip()->length(), 4.0, 0.1);

    // Already prepared, so sound and picture start at once, without another frame.
    player->Play();
    EXPECT_TRUE(audio->isPlaying());
    EXPECT_EQ(audio->clip, player->audioClip());
    RunSeconds(2);
    EXPECT_NEAR(player->time(), 2.0, 1e-6);
    EXPECT_NEAR(audio->time(), 2.0, 0.05) << "the sound keeps pace";
    EXPECT_EQ(ends, 0);
    // This brings the total to 32 frames, or 4 s, the length of the video. The time then rests at
    // the end and does not wrap.
    RunSeconds(2);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->time(), player->length());
    EXPECT_FALSE(audio->isPlaying());
    RunSeconds(1);
    EXPECT_EQ(ends, 1) << "the end is reported once";

    // Playing again starts over.
    player->Play();
    EXPECT_DOUBLE_EQ(player->time(), 0);
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(VideoPlayerTest, SeekingMovesPictureTimeAndSound) {
    player->url = "file://" + kDemo.string();
    player->Play();  // prepares first
    engine.Frame();
    ASSERT_TRUE(player->isPlaying()) << player->lastError();
    RunSeconds(1);
    player->SetTime(3);
    EXPECT_DOUBLE_EQ(player->time(), 3);
    EXPECT_NEAR(audio->time(), 3.0, 0.01);
    player->SetTime(0.5);
    EXPECT_DOUBLE_EQ(player->time(), 0.5);
    player->Pause();
    RunSeconds(1);
    EXPECT_DOUBLE_EQ(player->time(), 0.5) << "paused";
    EXPECT_FALSE(audio->isPlaying());
    // A time past the end is cut to the length, about 4 s, even while paused.
    player->SetTime(99);
    EXPECT_DOUBLE_EQ(player->time(), player->length());
}

TEST_F(VideoPlayerTest, ALoopingVideoStartsOverAtItsEnd) {
    player->url = kDemo.string();
    player->isLooping = true;
    player->Play();
    engine.Frame();
    // 5 s of a 4 s video passes the end once and leaves about 1 s. The tolerance of 0.2 leaves
    // room for one frame of 0.125 s.
    RunSeconds(5);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->time(), 1.0, 0.2);
}

TEST_F(VideoPlayerTest, SourcesThatCannotPlayReportWhyAndChangeNothing) {
    // Reads at most 1 MiB. A failed read becomes an empty string, which the next line catches
    // before the bytes are used.
    std::string demo = ReadFile(kDemo, 1 << 20).value_or("");
    ASSERT_FALSE(demo.empty());
    const fs::path garbage = Write("garbage.mp4", std::string(5000, 'x'));
    // The true first 600 bytes of the demo, so the file begins like a real video but lacks the
    // rest.
    const fs::path cut = Write("cut.mp4", demo.substr(0, 600));
    const fs::path text = Write("notes.mp4", "not a video at all\n");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {(dir / "missing.mp4").string(), "no such file"},
        {garbage.string(), "not a playable video"},
        {cut.string(), "not a playable video"},
        {text.string(), "not a playable video"},
        {"ftp://example.org/a.mp4", "unsupported address"},
        {"", "no address"},
    };
    for (const auto& [url, why] : cases) {
        SCOPED_TRACE(url);
        // The listener keeps adding to the same list, so it is emptied for the count of exactly
        // one to hold per case.
        errors.clear();
        player->url = url;
        player->Play();
        engine.Frame();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(why), std::string::npos) << errors[0];
        EXPECT_FALSE(player->isPrepared());
        EXPECT_FALSE(player->isPlaying());
        // Bad files and unsupported addresses must not look like network trouble; the stream test
        // below checks the opposite case.
        EXPECT_FALSE(player->lastErrorFromNetwork());
    }
    EXPECT_TRUE(fs::exists(garbage)) << "bad files are left alone";
}

TEST_F(VideoPlayerTest, StreamsAreFetchedThroughTheWebRequests) {
    // The handler below captures this by reference. Declared before the server, it is destroyed
    // after it.
    const std::string demo = ReadFile(kDemo, 1 << 20).value_or("");
    platform::testing::TestServer server;
    server.server().Get("/v/demo.mp4", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(demo, "video/mp4");
    });
    server.server().Get("/v/gone.mp4", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server.Start();

    player->url = server.Url("/v/gone.mp4");
    player->Play();
    // A reply takes an unknown number of frames, so the test waits for a condition where the file
    // tests run a single frame.
    ASSERT_TRUE(platform::testing::FramesUntil(engine, [&] { return !errors.empty(); }));
    EXPECT_NE(errors[0].find("the stream cannot be fetched"), std::string::npos) << errors[0];
    EXPECT_TRUE(player->lastErrorFromNetwork());
    EXPECT_EQ(player->lastError().find("127.0.0.1"), std::string::npos) << "the address is not repeated";

    errors.clear();
    // The query is not part of the route's path, so the same handler answers.
    player->url = server.Url("/v/demo.mp4?token=abc");
    player->Play();
    EXPECT_TRUE(player->isPreparing());
    // Waits for either outcome, so that a failed fetch ends the wait as well.
    ASSERT_TRUE(platform::testing::FramesUntil(engine, [&] { return player->isPlaying() || !errors.empty(); }));
    // The message is only built when the check fails, and then the list has a first entry.
    EXPECT_TRUE(errors.empty()) << errors[0];
    EXPECT_NEAR(player->length(), 4.0, 0.01);
    // Stopping releases the fetched copy. The folder itself has to remain, because is_empty throws
    // on a missing path.
    player->Stop();
    EXPECT_TRUE(fs::is_empty(Folders::TemporaryCachePath() / "video")) << "the fetched copy goes with the video";
}

}  // namespace
