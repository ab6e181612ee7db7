#include "DinoTest.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "content/LocalDataManager.h"
#include "dino/btn_FFact.h"
#include "platform/core/SceneObject.h"
#include "platform/folders/Folders.h"
#include "platform/graphics/Screen.h"
#include "platform/input/Input.h"
#include "platform/math/Random.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace dino_test {
namespace fs = std::filesystem;
namespace {

fs::path& RootPath() {
    static fs::path root;
    return root;
}

// One temporary tree for the whole run: the fixture content plus the app's own dinosaur
// templates, and private XDG folders (the preference store among them).
class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kestrel-dino-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        RootPath() = pattern;
        const fs::path fixtures = fs::path(KESTREL_TEST_FIXTURES) / "content";
        if (fs::exists(fixtures)) fs::copy(fixtures, Content(), fs::copy_options::recursive);
        const fs::path templates = fs::path(KESTREL_SOURCE_CONTENT_DIR) / "Resources/Dino";
        fs::create_directories(Content() / "Resources/Dino");
        if (fs::exists(templates))
            fs::copy(templates, Content() / "Resources/Dino", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
            ::setenv(v, (RootPath() / v).c_str(), 1);
        platform::FolderOptions options;
        options.contentDir = Content();
        options.dataDir = RootPath() / "data";
        platform::Folders::Configure(options);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(RootPath(), ec);
    }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

fs::path Content() { return RootPath() / "content"; }

DinoTest::DinoTest() {
    platform::Screen::Reset();
    platform::Screen::SetResolution(1280, 720);
    platform::Random::InitState(1);
    btn_FFact::curDin = 0;
    btn_FFact::displayed.clear();
    LocalDataManager::ResetClassState();
}

DinoTest::~DinoTest() { LocalDataManager::ResetClassState(); }

void DinoTest::RunSeconds(float seconds) { Frames(static_cast<int>(std::lround(seconds / kFrame))); }

void DinoTest::Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame();
}

platform::SceneObject* DinoTest::MakeCanvas(const std::string& name) {
    platform::SceneObject* o = platform::CreateUiObject(name);
    o->AddComponent<platform::Canvas>();
    return o;
}

platform::RectTransform* DinoTest::MakeRect(const std::string& name, platform::SceneObject* parent,
                                            platform::Vector2 position, platform::Vector2 size) {
    platform::SceneObject* o = platform::CreateUiObject(name, &parent->transform());
    auto* r = dynamic_cast<platform::RectTransform*>(&o->transform());
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(position);
    return r;
}

void DinoTest::MouseDown(platform::Vector2 p) {
    engine.input().QueueMouseMove(p);
    engine.input().QueueMouseButton(0, true);
    engine.Frame();
}

void DinoTest::MouseMove(platform::Vector2 p) {
    engine.input().QueueMouseMove(p);
    engine.Frame();
}

void DinoTest::MouseUp(platform::Vector2 p) {
    engine.input().QueueMouseMove(p);
    engine.input().QueueMouseButton(0, false);
    engine.Frame();
}

}  // namespace dino_test
