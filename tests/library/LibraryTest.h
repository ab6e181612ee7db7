#pragma once
// Shared set-up of the library tests: one temporary tree for the whole run (a copy of
// fixtures/content, a data folder, a preference file); each test gets a fresh engine on it, an
// empty preference store and a log capture.
#include <filesystem>

#include "AllTypes.h"
#include "support/SceneFixture.h"

namespace library_test {

inline std::filesystem::path Content() { return kestrel_test::RunFolders::Content(); }

class SceneTest : public kestrel_test::SceneFixture {
protected:
    kestrel_test::AllTypes types;
    SceneTest();
};

}  // namespace library_test
