/*
 * Registers the content folders and app templates for the ui run, and builds each test's fixture
 * with the fixed frame time.
 */
#include "UiTest.h"

namespace ui_test {
namespace {

[[maybe_unused]] ::testing::Environment* const kRun = kestrel_test::RunFolders::Register(
    kestrel_test::RunFolderOptions("ui").CopyFixtures()
        .AppTemplates({"MessageBox", "NotificationManager", "NotificationBox", "TweenController"}).NoPreferences());

}  // namespace

UiTest::UiTest() : SceneFixture(kFrame) { LoadIndex(); }

}  // namespace ui_test
