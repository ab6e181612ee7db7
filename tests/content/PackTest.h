#pragma once
// Shared set-up of the pack and loading tests: the fixture content in fixtures/packs (scenes,
// pack templates, catalogue, built-in lists), a temporary data folder and preference file for the
// whole run, and per test a fresh engine, an empty store, empty class-wide state and a log capture.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AllTypes.h"
#include "content/DataPack.h"
#include "support/SceneFixture.h"

namespace pack_test {

std::filesystem::path Content();  // the fixture content (read only)
std::filesystem::path Data();     // the persistent data folder (emptied before each test)

class PackTest : public kestrel_test::SceneFixture {
protected:
    kestrel_test::AllTypes types;
    PackTest();
    ~PackTest() override;

    // Runs frames until `done` or `limit` frames; returns the frames run.
    int FramesUntil(const std::function<bool()>& done, int limit = 3000) { return SceneFixture::FramesUntil(done, limit); }
    // An instance of a pack template of the fixtures ("Packs/DataPack_eng"), live in the scene.
    DataPack* MakePack(const std::string& templatePath);
    // The log lines from the first one equal to `from` on (all when empty).
    std::vector<std::string> Lines(const std::string& from = "");
    // Whether `expected` appear in this order among the captured lines (others may lie between).
    ::testing::AssertionResult InOrder(const std::vector<std::string>& expected);
};

}  // namespace pack_test
