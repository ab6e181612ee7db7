// Scripted headless runs of the executable in the booth fixture scene (camera picture, a red
// "dinosaur" roaring on a loop, the shutter on an interface camera): a tap saves a photo without
// the interface, a held press records, a refused or failing save says so, and a run stopped
// mid-recording leaves no file.
#include <sys/wait.h>

#include <cmath>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CaptureTest.h"
#include "platform/capture/MediaProbe.h"
#include "platform/folders/TestFolders.h"
#include "platform/graphics/Texture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the real executable as a child process, with its settings, data, cache and media folders
// all pointed into a temporary folder that belongs to one test. The results are read back from
// what the process leaves behind: the JSON log, the scene dumps and the saved files.
class CaptureRunTest : public ::testing::Test {
protected:
    void SetUp() override { capture_test::MakeContent(tmp / "content"); }

    int Run(const json& script, int frames) {
        // The stream is a temporary that closes at the end of this statement, so the script is
        // completely written before the process starts.
        std::ofstream(tmp / "script.json") << script.dump();
        // Assignments in front of the command change the environment of the child only, not that
        // of the test.
        const std::string env = "XDG_CONFIG_HOME=" + (tmp / "config").string() + " XDG_DATA_HOME=" + (tmp / "data").string() +
                                " XDG_STATE_HOME=" + (tmp / "state").string() + " XDG_CACHE_HOME=" + (tmp / "cache").string() +
                                " XDG_PICTURES_DIR=" + Pictures().string() + " XDG_VIDEOS_DIR=" + Videos().string() + " ";
        const std::string cmd = env + KESTREL_EXE + std::string(" --headless --content ") + (tmp / "content").string() +
                                " --log-json " + (tmp / "log.jsonl").string() + " --frames " + std::to_string(frames) +
                                " --script " + (tmp / "script.json").string() + " >/dev/null 2>" + (tmp / "err").string() +
                                " </dev/null";
        const int raw = std::system(cmd.c_str());
        // Gives the exit code, or -1 when the process was ended by a signal or could not be
        // started, so a crash never passes for 0.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::vector<json> Log() {
        std::vector<json> out;
        std::ifstream in(tmp / "log.jsonl");
        for (std::string line; std::getline(in, line);) {
            // Parsing without exceptions marks a bad line as discarded, so a line cut short is
            // skipped and the rest can still be read. A missing log gives an empty list.
            auto j = json::parse(line, nullptr, false);
            if (!j.is_discarded()) out.push_back(j);
        }
        return out;
    }
    bool Logged(const std::string& prefix, const char* level = "info") {
        // Searching backwards from position 0 can match only at the start of the text, which makes
        // this a prefix test; the level must be equal.
        for (const json& l : Log())
            if (l.value("level", "") == level && l.value("text", "").rfind(prefix, 0) == 0) return true;
        return false;
    }
    std::vector<fs::path> Files(const fs::path& folder) {
        std::vector<fs::path> out;
        std::error_code ec;
        // For a folder that does not exist, the error code makes this the end iterator, so the
        // list is empty. The tests count on that where a run should never have made the folder.
        for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it)
            if (it->is_regular_file()) out.push_back(it->path());
        return out;
    }
    // The text of the notification's line in a scene dump ("" when it is hidden).
    static std::string NotificationIn(const json& dump) {
        for (const json& scene : dump["scenes"])
            for (const json& o : scene["objects"]) {
                if (o["name"] != "NotificationBox") continue;
                // Goes down from the box through Canvas, Box and Line by name; a step that is
                // missing gives the same "" as a hidden line.
                const json* at = &o;
                for (const char* name : {"Canvas", "Box", "Line"}) {
                    const json* next = nullptr;
                    for (const json& c : (*at)["children"])
                        if (c["name"] == name) next = &c;
                    if (!next) return "";
                    at = next;
                }
                // The state in the hierarchy is used, since a hidden parent hides the line even
                // when its own flag is on.
                if (!(*at)["activeInHierarchy"].get<bool>()) return "";
                for (const json& c : (*at)["components"])
                    if (c["type"] == "Text") return c["fields"]["text"];
            }
        return "";
    }
    json Dump(const std::string& name) {
        std::ifstream in(tmp / name);
        return json::parse(in, nullptr, false);
    }
    fs::path Pictures() const { return tmp.Path() / "Pictures"; }
    fs::path Videos() const { return tmp.Path() / "Videos"; }

    platform::testing::TempDir tmp;
};

TEST_F(CaptureRunTest, ATapSavesThePhotoAndAHeldPressRecordsTheRoaringDinosaur) {
    // The frame counts fit 60 frames a second: 95 frames are about 1.58 s, just past the 1.5 s
    // hold, so some 5 frames are recorded before the release, and the 174 after it bring the total
    // to about 180, or 3 s.
    const json script = {
        {{"wait_frames", 10}},
        {{"tap", "/UI/Shutter"}},
        {{"wait_frames", 6}},
        {{"dump_scene", (tmp / "after_photo.json").string()}},
        {{"press", "/UI/Shutter"}},
        {{"wait_frames", 95}},  // held past 1.5 s: the recording starts
        {{"release", "/UI/Shutter"}},
        {{"wait_frames", 174}},  // with the frames since it started: 3 s of frames recorded
        {{"tap", "/UI/Shutter"}},  // the next press stops it
        {{"wait_seconds", 1}},
    };
    // What the process wrote to its error stream is added to the message if the run fails.
    ASSERT_EQ(Run(script, 900), 0) << std::ifstream(tmp / "err").rdbuf();

    const auto photos = Files(Pictures());
    ASSERT_EQ(photos.size(), 1u);
    const fs::path photo = photos[0];
    EXPECT_EQ(photo.parent_path(), Pictures() / "DinosaurVivo+");
    EXPECT_EQ(photo.filename().string().rfind("Screenshot", 0), 0u);
    // Only the length is compared, since the time of the run is not known: 10 characters for the
    // word, 17 for the stamp and 4 for the extension.
    EXPECT_EQ(photo.filename().string().size(), std::string("Screenshot2024-03-05-140709.png").size());
    auto png = platform::Texture2D::FromFile(photo.string());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width(), 1280);
    EXPECT_EQ(png->height(), 720);
    // Rows count from the bottom, so y = 700 lies near the top edge, where the camera picture is
    // blue; (640, 360) is the centre.
    const platform::Color32 dino = png->GetPixel(640, 360), shutter = png->GetPixel(1180, 360), top = png->GetPixel(300, 700);
    EXPECT_GT(dino.r, 180);
    EXPECT_LT(dino.g, 60) << "the dinosaur";
    // Half-way up, the camera picture has a green value of about 130, so a value of 200 or more
    // would mean the shutter was drawn over it.
    EXPECT_LT(shutter.g, 200) << "the interface is hidden: no green shutter";
    EXPECT_GT(top.b, 180);
    EXPECT_LT(top.r, 120) << "the camera picture";
    EXPECT_EQ(NotificationIn(Dump("after_photo.json")), "Image has been saved.");

    const auto videos = Files(Videos());
    ASSERT_EQ(videos.size(), 1u);
    const fs::path video = videos[0];
    EXPECT_EQ(video.parent_path(), Videos() / "DinosaurVivo+");
    EXPECT_EQ(video.filename().string().rfind("Recording", 0), 0u);
    EXPECT_EQ(video.extension(), ".mp4");
    const json probe = mediaprobe::Probe(video);
    const json* v = mediaprobe::Stream(probe, "video");
    const json* a = mediaprobe::Stream(probe, "audio");
    // Both streams must be there before the pointers are used below.
    ASSERT_TRUE(v && a) << probe.dump();
    EXPECT_EQ((*v)["codec_name"], "h264");
    EXPECT_EQ((*v)["width"], 1280);
    EXPECT_EQ((*v)["height"], 720);
    EXPECT_EQ((*v)["r_frame_rate"], "30/1");
    EXPECT_EQ((*a)["codec_name"], "aac");
    EXPECT_EQ((*a)["sample_rate"], "48000");
    EXPECT_EQ((*a)["channels"], 2);
    EXPECT_NEAR(mediaprobe::Number(probe["format"], "duration"), 3.0, 0.2);
    const auto sound = mediaprobe::Sound(video);
    double sum = 0;
    for (float s : sound) sum += s * s;
    // The root mean square of the samples: a silent track gives 0 and fails. The divisor is at
    // least 1, so a track without samples also gives 0 and not a division by zero.
    EXPECT_GT(std::sqrt(sum / std::max<std::size_t>(1, sound.size())), 0.05) << "the roar is in it";
    EXPECT_EQ(mediaprobe::CentreColour(video).at(0) > 150, true) << "the dinosaur is in the picture";

    for (const char* line : {"Pointer Down", "not recording", "Pointer Up", "Start Record", "Recording stopped",
                             "FinishWriting: ", "saving video to ", "Save Capture Data Image, source: , album: DinosaurVivo+",
                             "Save Capture Data Video, source: "})
        EXPECT_TRUE(Logged(line)) << line;
    EXPECT_TRUE(Files(tmp / "cache" / "kestrel" / "recordings").empty()) << "the recorder's copy is gone";
}

TEST_F(CaptureRunTest, ADeniedOrUnwritableGalleryKeepsNothing) {
    // The refusal is scripted ahead of the tap, so the answer is in place when the save asks for
    // it.
    const json denied = {{{"permission", "storage_write"}, {"answer", "deny"}},
                         {{"wait_frames", 10}},
                         {{"tap", "/UI/Shutter"}},
                         {{"wait_frames", 6}},
                         {{"dump_scene", (tmp / "denied.json").string()}}};
    ASSERT_EQ(Run(denied, 40), 0);
    EXPECT_TRUE(Files(Pictures()).empty());
    EXPECT_EQ(NotificationIn(Dump("denied.json")), "Image has not been saved.");
    EXPECT_FALSE(Logged("Image has not been saved", "error")) << "a refusal is not an error";

    fs::create_directories(Pictures());
    // A plain file takes the album's name, so the folder cannot be made although Pictures itself
    // can be written to.
    std::ofstream(Pictures() / "DinosaurVivo+") << "not a folder";
    const json unwritable = {{{"wait_frames", 10}}, {{"tap", "/UI/Shutter"}}, {{"wait_frames", 6}},
                             {{"dump_scene", (tmp / "unwritable.json").string()}}};
    ASSERT_EQ(Run(unwritable, 40), 0);
    // The blocking file is itself counted, so 1 means that no photo was added.
    EXPECT_EQ(Files(Pictures()).size(), 1u) << "only the file that blocks the album";
    EXPECT_TRUE(Logged("Image has not been saved: cannot make the album folder", "error"));
    // The whole dump is searched as text, so the check does not depend on where in the scene the
    // message box sits.
    const std::string dump = Dump("unwritable.json").dump();
    EXPECT_NE(dump.find("Image has not been saved. cannot make the album folder"), std::string::npos)
        << "the message box says it";
}

TEST_F(CaptureRunTest, StoppingMidRecordingLeavesNoFile) {
    // The release does not end a recording, only the next press does, so it is still running when
    // the stop comes 40 frames later.
    const json script = {{{"wait_frames", 10}},
                         {{"press", "/UI/Shutter"}},
                         {{"wait_frames", 95}},
                         {{"release", "/UI/Shutter"}},
                         {{"wait_frames", 40}},
                         {{"stop", true}}};
    ASSERT_EQ(Run(script, 400), 0);
    // Shows that a recording had begun; without this, the empty folders below would prove nothing.
    EXPECT_TRUE(Logged("Start Record"));
    EXPECT_TRUE(Files(Videos()).empty());
    EXPECT_TRUE(Files(tmp / "cache" / "kestrel" / "recordings").empty());
}

}  // namespace
