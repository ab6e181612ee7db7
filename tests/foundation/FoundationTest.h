#pragma once
// Shared set-up of the foundation tests. Config fixes its folders at first use, so the whole test
// run shares one temporary tree: a copy of fixtures/content (tests may write into it), a data
// folder and a preference file. Each scene test gets a fresh engine on that content, all
// permissions granted, an empty preference store and a log capture.
#include <filesystem>

#include "AllTypes.h"
#include "support/SceneFixture.h"

namespace foundation_test {

// The temporary content folder (scenes/, Resources/).
inline std::filesystem::path Content() { return kestrel_test::RunFolders::Content(); }
// The persistent data folder.
inline std::filesystem::path Data() { return kestrel_test::RunFolders::Data(); }

class SceneTest : public kestrel_test::SceneFixture {
protected:
    kestrel_test::AllTypes types;
    SceneTest();
    ~SceneTest() override;
};

}  // namespace foundation_test
