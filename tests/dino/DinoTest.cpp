#include "DinoTest.h"

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "content/LocalDataManager.h"
#include "dino/btn_FFact.h"
#include "dino/btn_action.h"
#include "dino/btn_drive.h"
#include "dino/tap_dino.h"
#include "localisation/LangText.h"
#include "platform/core/Reflection.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/core/SceneObject.h"
#include "platform/graphics/Screen.h"
#include "platform/input/Input.h"
#include "platform/math/Random.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "support/Wav.h"

namespace dino_test {
namespace fs = std::filesystem;
namespace {

// A mono 16-bit tone at 8 kHz: the sound clips of the fixture dinosaurs, of known lengths.
void WriteTone(const fs::path& path, double seconds) {
    const int rate = 8000;
    kestrel_test::WriteMonoWav(path, rate, static_cast<int>(seconds * rate),
                               [](int i) { return static_cast<std::int16_t>(8000 * std::sin(i * 0.2)); });
}

// The app's own dinosaur templates and what they name, beside the fixture content.
void AddAppContent() {
    const fs::path templates = fs::path(KESTREL_SOURCE_CONTENT_DIR) / "Resources/Dino";
    fs::create_directories(Content() / "Resources/Dino");
    if (fs::exists(templates))
        fs::copy(templates, Content() / "Resources/Dino", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The shipped models, controllers, sounds and icons the templates name (read only: linked, not copied;
    // the fixture's own clips and controller sit beside them in folders of their own).
    const fs::path shipped = fs::path(KESTREL_SOURCE_CONTENT_DIR) / "Resources";
    for (const char* dir : {"Models", "Icons", "!TesselKit/Audio"}) {
        fs::create_directories((Content() / "Resources" / dir).parent_path());
        fs::create_directory_symlink(shipped / dir, Content() / "Resources" / dir);
    }
    for (const char* dir : {"Animators", "Animations"}) {
        fs::create_directories(Content() / "Resources" / dir);
        for (const auto& f : fs::directory_iterator(shipped / dir))
            if (!fs::exists(Content() / "Resources" / dir / f.path().filename()))
                fs::create_symlink(f.path(), Content() / "Resources" / dir / f.path().filename());
    }
    fs::copy_file(fs::path(KESTREL_SOURCE_CONTENT_DIR) / "dinosaurs.json", Content() / "dinosaurs.json");
    fs::create_directories(Content() / "Resources/Audio/SFX");
    for (const auto& [name, seconds] : {std::pair{"fx_idle", 2.0}, {"fx_roar", 1.5}, {"fx_action", 1.0}})
        WriteTone(Content() / "Resources/Audio/SFX" / (std::string(name) + ".wav"), seconds);
}

// One temporary tree for the whole run: the fixture content plus the app's own dinosaur
// templates, and private XDG folders.
[[maybe_unused]] ::testing::Environment* const kRun = kestrel_test::RunFolders::Register(
    kestrel_test::RunFolderOptions("dino").CopyFixtures().NoPreferences().Prepare(AddAppContent));

}  // namespace

fs::path Content() { return kestrel_test::RunFolders::Content(); }

DinoTest::DinoTest() : SceneFixture(kFrame) {
    platform::RegisterAudio();
    platform::RenderSystem::RegisterTypes();  // the models of the templates
    if (!platform::TypeRegistry::Instance().Find("LangText"))  // the templates' labels
        platform::TypeRegistry::Instance().Register<LangText>("LangText");
    btn_drive::onDrive = false;
    btn_drive::curDin.clear();
    btn_action::onAction = false;
    tap_dino::tempCurG.reset();
    platform::Screen::SetResolution(1280, 720);
    platform::Random::InitState(1);
    btn_FFact::curDin = 0;
    btn_FFact::displayed.clear();
    LocalDataManager::ResetClassState();
}

DinoTest::~DinoTest() { LocalDataManager::ResetClassState(); }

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
