/*
 * Gives each pack test a known starting state, and helpers to build a pack and to check the log.
 * The run folders are registered once, before any test; the fixture constructor then resets
 * preferences, data folder, class state, catalogue and random seed, because these outlive a single
 * test. The destructor resets the class state again, so that no finished test leaves its objects
 * behind in static members.
 */
#include "PackTest.h"

#include "content/LocalDataManager.h"
#include "content/ResourceLoader.h"
#include "platform/assets/AssetCatalogue.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneManager.h"
#include "platform/math/Random.h"
#include "platform/prefs/Prefs.h"

namespace pack_test {
namespace fs = std::filesystem;
namespace {

// Initialised before main for the effect of registering, since GoogleTest wants environments added
// before the tests run; nothing reads the variable.
[[maybe_unused]] ::testing::Environment* const kRun = kestrel_test::RunFolders::Register(
    kestrel_test::RunFolderOptions("packs").ContentDir(std::filesystem::path(KESTREL_TEST_FIXTURES) / "packs"));

}  // namespace

fs::path Content() { return kestrel_test::RunFolders::Content(); }
fs::path Data() { return kestrel_test::RunFolders::Data(); }

PackTest::PackTest() : SceneFixture(1.f / 60.f) {
    platform::Prefs::DeleteAll();
    std::error_code ec;
    // The overloads with an error_code do not throw, and a folder that does not exist yet is no
    // error.
    fs::remove_all(Data(), ec);
    fs::create_directories(Data(), ec);
    LocalDataManager::ResetClassState();
    ResourceLoader::ResetClassState();
    platform::AssetCatalogue::Clear();
    platform::AssetCatalogue::loadFrames = 2;
    platform::Random::InitState(7);
    LoadIndex();
}

PackTest::~PackTest() {
    platform::AssetCatalogue::loadFrames = 2;
    LocalDataManager::ResetClassState();
    ResourceLoader::ResetClassState();
}

DataPack* PackTest::MakePack(const std::string& templatePath) {
    auto tmpl = platform::Resources::Load<platform::Template>(templatePath);
    // EXPECT rather than ASSERT, which needs a function returning void; on failure the caller gets
    // nullptr and has to check for it.
    EXPECT_TRUE(tmpl) << templatePath;
    if (!tmpl) return nullptr;
    platform::SceneObject* obj = platform::Instantiate(tmpl);
    EXPECT_TRUE(obj);
    return obj ? obj->GetComponent<DataPack>() : nullptr;
}

std::vector<std::string> PackTest::Lines(const std::string& from) {
    std::vector<std::string> all = log->Texts();
    if (from.empty()) return all;
    auto it = std::find(all.begin(), all.end(), from);
    // If no line equals from, the search ends at end() and the result is empty.
    return std::vector<std::string>(it, all.end());
}

::testing::AssertionResult PackTest::InOrder(const std::vector<std::string>& expected) {
    const std::vector<std::string> lines = log->Texts();
    // Only moves forward, so the expected lines must come in this order, with other lines allowed
    // between them.
    std::size_t at = 0;
    for (const std::string& want : expected) {
        while (at < lines.size() && lines[at] != want) ++at;
        if (at == lines.size()) {
            std::string all;
            for (const auto& l : lines) all += "  " + l + "\n";
            return ::testing::AssertionFailure() << "\"" << want << "\" missing or out of order in:\n" << all;
        }
        // Steps past the match, so a text wanted twice needs two lines in the log.
        ++at;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace pack_test
