/*
 * Registers the shared run folders once and resets process-wide state around each scene test, so
 * that no test sees what another left behind. The base fixture is built first, and a derived
 * fixture's own set-up follows the resets.
 */
#include "FoundationTest.h"

#include <cstdlib>

#include "foundation/Analytics/GoogleAnalytics.h"
#include "foundation/Generic/GenericTimer.h"
#include "platform/device/Application.h"
#include "platform/device/Permissions.h"
#include "platform/prefs/Prefs.h"

namespace foundation_test {
namespace {

[[maybe_unused]] ::testing::Environment* const kRun = kestrel_test::RunFolders::Register(
    kestrel_test::RunFolderOptions("foundation").CopyFixtures().Prepare([] {
         // Values inherited from the calling shell would make the run depend on the machine.
         for (const char* v : {"KESTREL_PERMISSIONS_CAMERA", "KESTREL_PERMISSIONS_STORAGE_WRITE",
                               "KESTREL_PERMISSIONS_STORAGE_READ", "KESTREL_PERMISSIONS_MICROPHONE"})
             ::unsetenv(v);
     }));

}  // namespace

SceneTest::SceneTest() : SceneFixture(1.f / 60.f) {
    platform::Permissions::Reset();
    platform::Prefs::DeleteAll();
    platform::Application::ClearOpenedUrls();
    TesselKit::Analytics::GoogleAnalytics::ClearScreens();
    TesselKit::Generic::GenericTimer::now = nullptr;
    LoadIndex();
}

SceneTest::~SceneTest() {
    platform::Permissions::Reset();
    // The pointer is static, so a clock left here would outlive its test.
    TesselKit::Generic::GenericTimer::now = nullptr;
}

}  // namespace foundation_test
