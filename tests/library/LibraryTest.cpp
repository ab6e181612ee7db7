/*
 * Registers the run folders during static initialisation and gives each test a 60 Hz engine, empty
 * preferences and a loaded index.
 */
#include "LibraryTest.h"

#include "platform/prefs/Prefs.h"

namespace library_test {
namespace {

[[maybe_unused]] ::testing::Environment* const kRun = kestrel_test::RunFolders::Register(
    kestrel_test::RunFolderOptions("library").CopyFixtures());

}  // namespace

SceneTest::SceneTest() : SceneFixture(1.f / 60.f) {
    platform::Prefs::DeleteAll();
    LoadIndex();
}

}  // namespace library_test
