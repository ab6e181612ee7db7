/*
 * Checks the rules for names that come from outside and the file paths built from them. Two
 * validators are tested alone, then the path functions are tested against a data folder and a
 * content folder set up by the fixture. Functions that take a name return an empty result when it
 * breaks the rules, so a bad name never turns into a path.
 */
#include <gtest/gtest.h>

#include "content/ContentPaths.h"
#include "platform/folders/Folders.h"
#include "platform/folders/TestFolders.h"

using namespace TesselKit;
namespace fs = std::filesystem;

namespace {

TEST(ContentPathsTest, LanguageCodesAreTwoToEightLowerCaseLetters) {
    for (const char* good : {"eng", "jpn", "zh", "abcdefgh"}) EXPECT_TRUE(IsLanguageCode(good)) << good;
    // Covers lengths one and nine, just outside the limits. The last entry is a two-byte UTF-8
    // letter plus "n": its three bytes fit the length, so it must fail on the letters.
    for (const char* bad : {"", "e", "abcdefghi", "Eng", "en-g", "en_g", "e1g", "../x", "eng/", " eng", "\xC3\xA9n"})
        EXPECT_FALSE(IsLanguageCode(bad)) << bad;
}

TEST(ContentPathsTest, DownloadNamesArePlainFileNames) {
    for (const char* good : {"clip.mp4", "dino_bundle", ".hidden", "a b.txt"}) EXPECT_TRUE(IsPlainFileName(good)) << good;
    // Two dots in a row are refused even inside a name, as in "clip..mp4", while a single leading
    // dot is accepted above.
    for (const char* bad : {"", "a/b.mp4", "/etc/passwd", "..", "../clip.mp4", "clip..mp4", "a\\b", ".", "a\nb"})
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
}

class ContentPathsFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::FolderOptions options;
        options.dataDir = tmp / "data";
        options.contentDir = tmp / "content";
        platform::Folders::Configure(options);
    }
    // The folder options are global, so the defaults are restored; later tests would otherwise
    // keep paths into this test's temporary folder.
    void TearDown() override { platform::Folders::Configure({}); }
    platform::testing::TempDir tmp;
};

TEST_F(ContentPathsFolderTest, TheCacheLiesInThePersistentDataFolder) {
    const fs::path data = tmp / "data";
    EXPECT_EQ(ContentPaths::LanguageCacheFolder(), data / "dinlangs");
    EXPECT_EQ(ContentPaths::CachedLanguageFile("eng"), data / "dinlangs/eng.json");
    EXPECT_EQ(ContentPaths::CachedFlag("jpn"), data / "dinlangs/jpn.png");
    EXPECT_EQ(ContentPaths::CachedLanguageList(), data / "langlist.json");
    EXPECT_EQ(ContentPaths::DownloadFolder(), data / "Resources");
    EXPECT_EQ(ContentPaths::DownloadFile("clip.mp4"), data / "Resources/clip.mp4");
    // The key takes the language's name, "english", where the cache files above take its code,
    // "eng".
    EXPECT_EQ(ContentPrefs::UpdateKey("english"), "update_english");
}

TEST_F(ContentPathsFolderTest, BuiltinFilesLieInTheReadOnlyDataFolder) {
    const fs::path streaming = tmp / "content/StreamingAssets";
    EXPECT_EQ(ContentPaths::BuiltinLanguageList(), streaming / "Lang/langlist.json");
    // A different file from the one above, though both are called langlist.json: this one lies
    // directly in StreamingAssets.
    EXPECT_EQ(ContentPaths::BuiltinTopLanguageList(), streaming / "langlist.json");
    EXPECT_EQ(ContentPaths::BuiltinFlag("jpn"), streaming / "Lang/Flag/jpn.png");
    EXPECT_EQ(ContentPaths::BuiltinLanguageFile("eng"), streaming / "language/eng.json");
    EXPECT_EQ(ContentPaths::BuiltinIconLang("ara"), streaming / "icon_lang/ara.png");
    EXPECT_EQ(ContentPaths::BuiltinLocalizedJson("dino", "jpn", LocalizedPart::Ui), streaming / "language/dino_jpn_ui.json");
    EXPECT_EQ(ContentPaths::BuiltinLocalizedJson("dino", "eng", LocalizedPart::Desc),
              streaming / "language/dino_eng_desc.json");
    EXPECT_EQ(ContentPaths::BuiltinLanguageBundle("ind"), streaming / "language/bundles/OSX/dino_lang/lang_ind");
}

TEST_F(ContentPathsFolderTest, NamesFromOutsideNeverLeaveTheirFolder) {
    for (const char* code : {"../../etc/passwd", "..", "eng/../../x", "", "ENG"}) {
        EXPECT_FALSE(ContentPaths::CachedLanguageFile(code)) << code;
        EXPECT_FALSE(ContentPaths::CachedFlag(code)) << code;
        // "dino" is a valid first part, so the refusal comes from the code. The check after the
        // loop turns this round, with a valid code and a bad first part.
        EXPECT_FALSE(ContentPaths::BuiltinLocalizedJson("dino", code, LocalizedPart::Ui)) << code;
        EXPECT_FALSE(ContentPaths::BuiltinLanguageBundle(code)) << code;
    }
    EXPECT_FALSE(ContentPaths::BuiltinLocalizedJson("../dino", "eng", LocalizedPart::Ui));
    EXPECT_FALSE(ContentPaths::DownloadFile("../prefs.sqlite"));
    // This path would still lie inside the download folder, but it is refused because only plain
    // file names are accepted.
    EXPECT_FALSE(ContentPaths::DownloadFile("sub/clip.mp4"));
}

}  // namespace
