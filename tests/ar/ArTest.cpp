/*
 * Sets up the state the ar tests share and clears what outlives a single engine: preferences, XR
 * settings, the AR mode flag and the record of tapped dinosaurs. The constructor cleans before a
 * test and installs the AR session on the fixture's engine; the destructor cleans again, so a mode
 * or device name set by one test does not reach the next. Tests then load a scene from JSON text
 * and look objects up by path.
 */
#include "ArTest.h"

#include "ar/mainFeatures.h"
#include "ar/mainXRSettings.h"
#include "foundation/SceneLoader.h"
#include "platform/ar/ArSession.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/folders/Settings.h"
#include "platform/prefs/Prefs.h"
#include "platform/xr/XRSettings.h"

namespace ar_test {
namespace {

[[maybe_unused]] ::testing::Environment* const kRun = kestrel_test::RunFolders::Register(
    kestrel_test::RunFolderOptions("ar").ContentDir(KESTREL_SOURCE_CONTENT_DIR));

}  // namespace

[[maybe_unused]] const bool kFakeTapDinoRegistered = (::platform::TypeRegistry::Instance().Register<FakeTapDino>("FakeTapDino"), true);

std::vector<std::string>& FakeTapDino::selected() {
    // One list shared by all instances, so a selection is seen whichever card made it.
    static std::vector<std::string> s;
    return s;
}

void FakeTapDino::OnTapDino() { selected().push_back(gameObject().name()); }

ArTest::ArTest() : SceneFixture(1.f / 30.f) {
    platform::Prefs::DeleteAll();
    platform::XRSettings::Reset();
    platform::ArSession::Install(engine);
    mainFeatures::onARVR = false;
    FakeTapDino::selected().clear();
}

ArTest::~ArTest() {
    platform::XRSettings::Reset();
    platform::Settings::ClearOverrides();
    // The hook and the routine handle are statics that outlive the engine, so both are emptied
    // here.
    SceneLoader::isSwitchRunning = nullptr;
    mainXRSettings::switchTracker = platform::RoutineHandle();
    mainFeatures::onARVR = false;
}

void ArTest::Load(const std::string& json) {
    engine.scenes().LoadFromJson("dino_ARVR_EasyAR", nlohmann::json::parse(json), platform::LoadSceneMode::Single);
}

platform::SceneObject* ArTest::At(const std::string& path) {
    platform::SceneObject* o = ObjectAt(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
}

}  // namespace ar_test
