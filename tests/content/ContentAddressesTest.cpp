/*
 * Checks how request addresses for languages, flags, stored files and metadata are built from
 * configured base addresses. Tests set a base as a settings override and compare the finished
 * string, so no server is contacted. Settings are shared by the whole process, which is why the
 * fixture clears them on both sides of a test. Together the cases fix the joining of slashes, the
 * encoding of outside text and the result when nothing is configured.
 */
#include <gtest/gtest.h>

#include "content/ContentAddresses.h"
#include "platform/folders/Settings.h"
#include "platform/folders/TestFolders.h"

using namespace TesselKit;
using platform::Settings;

namespace {

class ContentAddressesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::ClearOverrides();
        // This file does not exist in the new temporary folder, so loading it leaves no configured
        // values from elsewhere to slip into the expected addresses.
        Settings::Load(tmp / "no-settings.json");
    }
    void TearDown() override { Settings::ClearOverrides(); }
    platform::testing::TempDir tmp;
};

// An unset base gives an empty string, not a relative address such as "/clip.mp4", so callers can
// test for emptiness.
TEST_F(ContentAddressesTest, WithoutSettingsEveryAddressIsEmpty) {
    EXPECT_EQ(LangServer::LangListUrl(), "");
    EXPECT_EQ(LangServer::LanguageCheckUrl("english", "1700000001", false), "");
    EXPECT_EQ(LangServer::LanguageFileUrl("english", true), "");
    EXPECT_EQ(StorageService::FileUrl("clip.mp4"), "");
    EXPECT_EQ(StorageService::StreamingUrl("clip.mp4"), "");
    EXPECT_EQ(StorageService::SignedUrlEndpoint(), "");
    EXPECT_EQ(StorageService::MetadataUrl("clip.mp4"), "");
}

TEST_F(ContentAddressesTest, LanguageServerRequests) {
    // The trailing slash must not be doubled in the results. The next test uses a base without one
    // and expects the same joining.
    Settings::SetOverride("languageServer", "http://127.0.0.1:8080/");
    EXPECT_EQ(LangServer::LangListUrl(), "http://127.0.0.1:8080/development/tesselang/api/langlist?app=dino");
    EXPECT_EQ(LangServer::LanguageCheckUrl("english", "1700000001", false),
              "http://127.0.0.1:8080/development/tesselang/api/language?lang=english&app=dino&update=1700000001");
    // Never saved: the address ends in "&update=".
    EXPECT_EQ(LangServer::LanguageCheckUrl("english", "", false),
              "http://127.0.0.1:8080/development/tesselang/api/language?lang=english&app=dino&update=");
    EXPECT_EQ(LangServer::LanguageFileUrl("english", false),
              "http://127.0.0.1:8080/development/tesselang/api/language?lang=english&app=dino");
    // The last argument swaps the "language" endpoint for "testing"; the query stays the same.
    EXPECT_EQ(LangServer::LanguageFileUrl("english", true),
              "http://127.0.0.1:8080/development/tesselang/api/testing?lang=english&app=dino");
    EXPECT_EQ(LangServer::LanguageCheckUrl("english", "", true),
              "http://127.0.0.1:8080/development/tesselang/api/testing?lang=english&app=dino&update=");
}

TEST_F(ContentAddressesTest, NamesAndStampsFromTheServerAreEncoded) {
    Settings::SetOverride("languageServer", "https://lang.test");
    EXPECT_EQ(LangServer::LanguageFileUrl("bahasa indonesia", false),
              "https://lang.test/development/tesselang/api/language?lang=bahasa%20indonesia&app=dino");
    // Unencoded, the "&" would begin a second app parameter and the "#" would cut off the rest of
    // the query. Encoded as %26 and %23, both stay inside the value.
    EXPECT_EQ(LangServer::LanguageCheckUrl("x&app=other#", "1&update=2", false),
              "https://lang.test/development/tesselang/api/language?lang=x%26app%3Dother%23&app=dino&update=1%26update%3D2");
}

TEST_F(ContentAddressesTest, FlagAddressesReplaceTheLastPartOfTheThumbAddress) {
    EXPECT_EQ(LangServer::FlagBase("https://lang.test/flags/eng.png"), "https://lang.test/flags/");
    EXPECT_EQ(LangServer::FlagUrl("https://lang.test/flags/eng.png", "jpn"), "https://lang.test/flags/jpn.png");
    // Without a slash there is no folder part, so the base is empty and the flag address below is
    // just the file name.
    EXPECT_EQ(LangServer::FlagBase("eng.png"), "");
    EXPECT_EQ(LangServer::FlagUrl("eng.png", "jpn"), "jpn.png");
    EXPECT_EQ(LangServer::FlagUrl("https://lang.test/flags/", "ind"), "https://lang.test/flags/ind.png");
    // A code that is not made of lower-case letters gives no address at all, which differs from
    // the empty string used for a missing setting.
    EXPECT_EQ(LangServer::FlagUrl("https://lang.test/flags/eng.png", "../admin"), std::nullopt);
    EXPECT_EQ(LangServer::FlagUrl("https://lang.test/flags/eng.png", "JPN"), std::nullopt);
}

TEST_F(ContentAddressesTest, StorageAndMetadataRequests) {
    Settings::SetOverride("storageUrl", "https://storage.test/dino");
    Settings::SetOverride("signedUrlEndpoint", "https://api.storage.test/");
    // Used as a plain prefix: it already ends in "file_path=", and the encoded name is appended. A
    // slash in the name therefore becomes %2F, as in dino%2Fclip%261.mp4.
    Settings::SetOverride("metadataUrl", "https://api.storage.test/get-metadata-detail?file_path=");
    EXPECT_EQ(StorageService::FileUrl("clip 1.mp4"), "https://storage.test/dino/clip%201.mp4");
    EXPECT_EQ(StorageService::StreamingUrl("clip.mp4"), "https://storage.test/dino/clip.mp4");  // same as storage
    EXPECT_EQ(StorageService::SignedUrlEndpoint(), "https://api.storage.test/api/v1/getFileSignedUrl");
    EXPECT_EQ(StorageService::MetadataUrl("dino/clip&1.mp4"),
              "https://api.storage.test/get-metadata-detail?file_path=dino%2Fclip%261.mp4");
    // Until this is set, streaming addresses fall back to the storage base, as the check above
    // shows.
    Settings::SetOverride("streamingUrl", "https://stream.test");
    EXPECT_EQ(StorageService::StreamingUrl("clip.mp4"), "https://stream.test/clip.mp4");
}

TEST_F(ContentAddressesTest, SignedAddressesAreRaisedToHttps) {
    const std::pair<std::string, std::string> cases[] = {
        {"http://storage.test/f?sig=1", "https://storage.test/f?sig=1"},
        {"HTTP://storage.test/f", "https://storage.test/f"},
        {"https://storage.test/f", "https://storage.test/f"},
        {"ftp://http://x", "ftp://http://x"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(StorageService::SecureAddress(in), out) << in;
}

}  // namespace
