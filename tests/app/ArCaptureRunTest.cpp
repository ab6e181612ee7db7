// Photo and video capture in the AR card scene, in one real headless run: the camera shows a
// plain two-colour picture, a card is found, the shutter's tap saves a photo, holding it records
// while the dinosaur roars, the next tap stops. The saved PNG's pixels and the MP4 (read with the
// FFmpeg tools) must show the camera picture and the dinosaur, and nothing of the interface.
// Then the photo booth's camera-photo button saves the camera's own picture.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/capture/MediaProbe.h"
#include "platform/folders/TestFolders.h"
#include "platform/graphics/Texture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Frames until the loading sequence, the logos and the permissions have led into the AR scene.
constexpr int kArScene = 900;
constexpr int kWidth = 1280, kHeight = 720;

// The camera picture: blue on the left half, orange on the right (no card in it, so the
// tracker finds nothing and the scripted card stays).
const platform::Color32 kLeft{40, 110, 200, 255}, kRight{220, 140, 40, 255};
platform::Color32 Background(int x) { return x < kWidth / 2 ? kLeft : kRight; }

int Difference(platform::Color32 a, platform::Color32 b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// A picture as rows from the top, whatever it came from.
using Pixel = std::function<platform::Color32(int x, int y)>;

// The middle of the view, where the dinosaur stands.
bool InTheMiddle(int x, int y) { return x >= 500 && x < 780 && y >= 200 && y < 520; }

// Pixels of the middle of the view that are not the camera picture: the dinosaur.
int DinosaurPixels(const Pixel& at) {
    int n = 0;
    for (int y = 200; y < 520; ++y)
        for (int x = 500; x < 780; ++x)
            if (Difference(at(x, y), Background(x)) > 90) ++n;
    return n;
}

struct Point {
    int x, y;
};

// Where the screen shows the interface: off the camera picture outside the middle.
std::vector<Point> InterfacePixels(const Pixel& screen) {
    std::vector<Point> out;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (!InTheMiddle(x, y) && Difference(screen(x, y), Background(x)) > 60) out.push_back({x, y});
    return out;
}

void ExpectCameraPictureWithTheDinosaurOnly(const Pixel& at, const std::vector<Point>& interface, const std::string& what) {
    std::size_t shown = 0;
    for (const Point& p : interface)
        if (Difference(at(p.x, p.y), Background(p.x)) > 60) ++shown;
    // A little slack for the video's compression along the picture's colour edge.
    EXPECT_LT(shown, interface.size() / 50) << what << ": " << shown << " of the interface's " << interface.size()
                                            << " pixels show";
    const struct {
        const char* where;
        int x, y;
    } picture[] = {{"left", 200, 600}, {"right", 1000, 600}, {"top", 900, 150}};
    for (const auto& p : picture)
        EXPECT_LT(Difference(at(p.x, p.y), Background(p.x)), 30) << what << ": no camera picture at the " << p.where;
    EXPECT_GT(DinosaurPixels(at), 2000) << what << ": no dinosaur in the middle";
}

// The object of a dump by its path ("/Canvas/CaptureMode/Shutter"), null when missing.
const json* Find(const json& dump, const std::string& path) {
    std::function<const json*(const json&, const std::string&)> walk = [&](const json& o, const std::string& parent) -> const json* {
        const std::string p = parent + "/" + o.value("name", "");
        if (p == path) return &o;
        if (o.contains("children"))
            for (const json& c : o["children"])
                if (const json* f = walk(c, p)) return f;
        return nullptr;
    };
    if (dump.contains("scenes"))
        for (const json& scene : dump["scenes"])
            for (const json& root : scene["objects"])
                if (const json* f = walk(root, "")) return f;
    return nullptr;
}

std::string Field(const json& dump, const std::string& path, const std::string& type, const std::string& field) {
    const json* o = Find(dump, path);
    if (!o) return "<no " + path + ">";
    for (const json& c : (*o)["components"])
        if (c.value("type", "") == type && c["fields"].contains(field) && c["fields"][field].is_string())
            return c["fields"][field];
    return "<no " + type + "." + field + ">";
}

bool Shown(const json& dump, const std::string& path) {
    const json* o = Find(dump, path);
    return o && o->value("activeInHierarchy", false);
}

class ArCaptureRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Camera());
        platform::Texture2D picture(640, 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) picture.SetPixel(x, y, x < 320 ? kLeft : kRight);
        std::ofstream(Camera() / "camera.png", std::ios::binary) << picture.EncodeToPNG();
    }

    int Run(const json& script) {
        std::ofstream(tmp / "script.json") << script.dump();
        const std::string env = "XDG_CONFIG_HOME=" + (tmp / "config").string() + " XDG_DATA_HOME=" + (tmp / "xdg").string() +
                                " XDG_STATE_HOME=" + (tmp / "state").string() + " XDG_CACHE_HOME=" + (tmp / "cache").string() +
                                " XDG_PICTURES_DIR=" + Pictures().string() + " XDG_VIDEOS_DIR=" + Videos().string() + " ";
        const std::string cmd = env + KESTREL_EXE + std::string(" --headless --camera images:") + Camera().string() +
                                " --script " + (tmp / "script.json").string() + " --data-dir " + (tmp / "data").string() +
                                " --log-json " + (tmp / "log.jsonl").string() + " >/dev/null 2>" + (tmp / "err").string() +
                                " </dev/null";
        const int raw = std::system(cmd.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::vector<std::string> Logged() {
        std::vector<std::string> out;
        std::ifstream in(tmp / "log.jsonl");
        for (std::string line; std::getline(in, line);) {
            const json j = json::parse(line, nullptr, false);
            if (!j.is_discarded()) out.push_back(j.value("text", ""));
        }
        return out;
    }
    json Dump(const std::string& name) {
        std::ifstream in(tmp / name);
        return json::parse(in, nullptr, false);
    }
    static std::vector<fs::path> Files(const fs::path& folder) {
        std::vector<fs::path> out;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it)
            if (it->is_regular_file()) out.push_back(it->path());
        return out;
    }
    std::string Err() {
        std::ifstream in(tmp / "err");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path Camera() const { return tmp.Path() / "camera"; }
    fs::path Pictures() const { return tmp.Path() / "Pictures"; }
    fs::path Videos() const { return tmp.Path() / "Videos"; }

    platform::testing::TempDir tmp;
};

TEST_F(ArCaptureRunTest, ThePhotoAndTheVideoShowTheDinosaurOnTheCameraPictureWithoutTheInterface) {
    const std::string shutter = "/Canvas/CaptureMode/Shutter", action = "/ARCamera/ActionButton";
    const json script = {
        {{"wait_frames", kArScene}},
        {{"tap", "/Intro/BG"}},  // the first start's intro takes the first tap and is gone 6 s later
        {{"wait_frames", 200}},
        {{"tap", "/ARCamera/Controls3D/bHelp"}},  // the first start's instructions close
        {{"wait_frames", 3}},
        {{"card_found", "tyrannosaurus"}, {"position", {0, -0.02, 0.3}}, {"rotation", {-40, 35, 0}}},
        {{"wait_frames", 30}},
        {{"tap", shutter}},  // a photo
        {{"wait_frames", 6}},
        {{"dump_scene", (tmp / "photo.json").string()}},
        {{"press", shutter}},  // held for 1.5 s (45 frames): the recording starts
        {{"wait_frames", 50}},
        {{"release", shutter}},
        {{"wait_frames", 2}},
        // Three presses 32 frames apart: the action button's first three picks are its three
        // actions, one of them the roar (2.8 s), and a press while the roar plays is ignored, so
        // the dinosaur is roaring 80 frames into the recording whichever order they come in.
        {{"tap", action}},
        {{"wait_frames", 32}},
        {{"tap", action}},
        {{"wait_frames", 32}},
        {{"tap", action}},
        {{"wait_frames", 10}},
        {{"dump_scene", (tmp / "recording.json").string()}},
        {{"screenshot", (tmp / "screen.png").string()}},  // the screen, interface and all
        {{"wait_frames", 2}},
        {{"tap", shutter}},  // 3 s of frames after the start: the next press stops it
        {{"wait_frames", 6}},
        {{"dump_scene", (tmp / "saved.json").string()}},
        // The photo booth's camera-photo button keeps the plain camera picture when told yes.
        {{"load_scene", "dino_photo"}},
        {{"wait_frames", 30}},
        {{"tap", "/Canvas/CameraPhoto"}},
        {{"wait_frames", 10}},
        {{"tap", "/MessageBox/Canvas/MessagePanel/Window/YesNoPanel/Yes"}},
        {{"wait_frames", 3}},
        {{"dump_scene", (tmp / "booth.json").string()}},
    };
    ASSERT_EQ(Run(script), 0) << Err();

    // What the interface covers on the screen while recording (buttons, labels, menu, shutter,
    // indicator): none of it may be in the photo or the video.
    auto screen = platform::Texture2D::FromFile((tmp / "screen.png").string());
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->width(), kWidth);
    const std::vector<Point> interface = InterfacePixels([&](int x, int y) { return screen->GetPixel(x, kHeight - 1 - y); });
    EXPECT_GT(interface.size(), 30000u) << "the interface shows on the screen";

    // The photo: the screen's size, the camera picture and the dinosaur, no interface.
    const auto photos = Files(Pictures() / "DinosaurVivo+");
    ASSERT_EQ(photos.size(), 1u);
    const std::string name = photos[0].filename().string();
    EXPECT_EQ(name.rfind("Screenshot", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string("Screenshot2024-03-05-140709.png").size()) << name;
    auto png = platform::Texture2D::FromFile(photos[0].string());
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width(), kWidth);
    ASSERT_EQ(png->height(), kHeight);
    // Texture rows run from the bottom.
    ExpectCameraPictureWithTheDinosaurOnly([&](int x, int y) { return png->GetPixel(x, kHeight - 1 - y); }, interface,
                                           "photo");
    const json photo = Dump("photo.json");
    EXPECT_EQ(Field(photo, "/NotificationBox/Canvas/Box/Line", "Text", "text"), "Image has been saved.");
    EXPECT_TRUE(Shown(photo, shutter)) << "the interface is back after the photo";
    EXPECT_TRUE(Shown(photo, "/ARCamera/Controls3D/bMenu"));

    // While recording: the indicator counts the engine's time and the dinosaur roars.
    const json recording = Dump("recording.json");
    EXPECT_TRUE(Shown(recording, "/Canvas/CaptureMode/Indicator"));
    EXPECT_EQ(Field(recording, "/Canvas/CaptureMode/Indicator/Time", "Text", "text"), "00:02");
    EXPECT_EQ(Field(recording, "/ImageTargets/tyrannosaurus/Anchor/tyrannosaurus", "AudioSource", "clip"),
              "res:!TesselKit/Audio/SFX/tyrannosaurus_roar");

    // The video: H.264 1280x720 at 30 fps and AAC at the mixer's rate, 3 s, with the roar.
    const auto videos = Files(Videos());
    ASSERT_EQ(videos.size(), 1u);
    const std::string video = videos[0].string();
    EXPECT_EQ(videos[0].parent_path(), Videos() / "DinosaurVivo+");
    EXPECT_EQ(videos[0].filename().string().rfind("Recording", 0), 0u) << video;
    EXPECT_EQ(videos[0].extension(), ".mp4");
    const json probe = mediaprobe::Probe(video);
    const json* v = mediaprobe::Stream(probe, "video");
    const json* a = mediaprobe::Stream(probe, "audio");
    ASSERT_TRUE(v && a) << probe.dump();
    EXPECT_EQ((*v)["codec_name"], "h264");
    EXPECT_EQ((*v)["width"], kWidth);
    EXPECT_EQ((*v)["height"], kHeight);
    EXPECT_EQ((*v)["r_frame_rate"], "30/1");
    EXPECT_EQ((*a)["codec_name"], "aac");
    EXPECT_EQ((*a)["sample_rate"], "48000");
    EXPECT_EQ((*a)["channels"], 2);
    EXPECT_NEAR(mediaprobe::Number(probe["format"], "duration"), 3.0, 0.2);

    // Loud in the windows of a tenth of a second where the sounds play: the first action starts
    // about 0.1 s in, the roar lasts 2.8 s.
    const std::vector<float> sound = mediaprobe::Sound(video);
    int loud = 0, windows = 0;
    for (std::size_t at = 0; at + 4800 <= sound.size(); at += 4800, ++windows) {
        double sum = 0;
        for (std::size_t i = at; i < at + 4800; ++i) sum += sound[i] * sound[i];
        if (std::sqrt(sum / 4800) > 0.02) ++loud;
    }
    EXPECT_GE(windows, 28);
    EXPECT_GE(loud, windows / 2) << "the dinosaur's sounds are in the recording";

    // A picture from the middle of the recording.
    const std::string raw = mediaprobe::Run("ffmpeg -v error -ss 1.5 -i " + mediaprobe::Quote(video) +
                                            " -an -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    ASSERT_EQ(raw.size(), static_cast<std::size_t>(kWidth) * kHeight * 3);
    ExpectCameraPictureWithTheDinosaurOnly(
        [&](int x, int y) {
            const auto* p = reinterpret_cast<const unsigned char*>(raw.data()) + (static_cast<std::size_t>(y) * kWidth + x) * 3;
            return platform::Color32{p[0], p[1], p[2], 255};
        },
        interface, "video");

    const json saved = Dump("saved.json");
    EXPECT_EQ(Field(saved, "/NotificationBox/Canvas/Box/Line", "Text", "text"), "Video has been saved.");
    EXPECT_FALSE(Shown(saved, "/Canvas/CaptureMode/Indicator"));
    EXPECT_TRUE(Files(tmp / "cache" / "kestrel" / "recordings").empty()) << "the recorder's copy is gone";

    // The booth's camera photo: the camera's own picture, in the album "TK".
    EXPECT_EQ(Field(Dump("booth.json"), "/MessageBox/Canvas/MessagePanel/Window/Message", "Text", "text"),
              "Picture has been saved.");
    const auto cameraPhotos = Files(Pictures() / "TK");
    ASSERT_EQ(cameraPhotos.size(), 1u);
    EXPECT_EQ(cameraPhotos[0].filename().string().rfind("TK", 0), 0u);
    EXPECT_EQ(cameraPhotos[0].filename().string().size(), std::string("TK20240305140709.png").size());
    auto plain = platform::Texture2D::FromFile(cameraPhotos[0].string());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->width(), 640);
    EXPECT_EQ(plain->height(), 480);
    EXPECT_LT(Difference(plain->GetPixel(100, 240), kLeft), 10);
    EXPECT_LT(Difference(plain->GetPixel(540, 240), kRight), 10);
    EXPECT_EQ(Files(Pictures()).size(), 2u);

    const auto lines = Logged();
    std::vector<std::string> capture;
    for (const std::string& l : lines)
        for (const char* prefix : {"Pointer Down", "not recording", "Pointer Up", "Start Record", "Recording stopped",
                                   "FinishWriting: ", "saving video to ", "Save Capture Data "})
            if (l.rfind(prefix, 0) == 0) capture.push_back(prefix);
    EXPECT_EQ(capture, (std::vector<std::string>{"Pointer Down", "not recording", "Pointer Up", "Save Capture Data ",
                                                 "Pointer Down", "Start Record", "Recording stopped", "FinishWriting: ",
                                                 "Save Capture Data ", "saving video to "}));
}

}  // namespace
