/*
 * Exercises WebRequest on file addresses and on addresses that cannot be sent, with no server
 * involved. Such requests are finished when Send returns, so the tests read result, error and body
 * straight away and run no frames. The fixture gives each test its own folder and resets the
 * settings, which are shared by the whole process.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/folders/Settings.h"
#include "platform/folders/TestFolders.h"
#include "platform/graphics/Texture.h"
#include "platform/net/WebRequest.h"

using namespace platform;
using platform::testing::ReadText;
using platform::testing::TempDir;
using platform::testing::WriteText;
namespace fs = std::filesystem;
using Result = WebRequestResult;

namespace {

class FileAddressTest : public ::testing::Test {
protected:
    // Overrides set by an earlier test would otherwise still apply. The tests do not create the
    // settings file named here, so the defaults are in force.
    void SetUp() override {
        Settings::ClearOverrides();
        Settings::Load(tmp / "no-settings.json");
    }
    // The way the local data manager builds it: "file:///" put in front of an absolute path.
    std::string Address(const fs::path& path) const { return "file:///" + path.string(); }

    TempDir tmp;
    // Declared after the folder and therefore destroyed before it.
    Engine engine{Engine::Options{1.f / 60.f}};
};

TEST_F(FileAddressTest, ReadsLocalFilesAtOnce) {
    WriteText(tmp / "dinlangs/eng.json", R"({"update":"1700000000"})");
    // Send returns the request it was called on, so building and sending can be chained.
    auto request = WebRequest::Get(Address(tmp / "dinlangs/eng.json"))->Send();
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), Result::Success);
    EXPECT_EQ(request->text(), R"({"update":"1700000000"})");
    // No HTTP exchange takes place, so the code stays 0 even on success; result is what tells
    // success from failure.
    EXPECT_EQ(request->responseCode(), 0);
    EXPECT_EQ(request->downloadProgress(), 1.f);
}

TEST_F(FileAddressTest, CopiesIntoFilesAndDecodesPictures) {
    Texture2D picture(2, 2);
    WriteText(tmp / "icon_lang/jpn.png", picture.EncodeToPNG());
    WriteText(tmp / "langlist.json", "list");
    // The data folder does not exist yet, so the download has to create it.
    auto copy = WebRequest::GetFile(Address(tmp / "langlist.json"), tmp / "data/langlist.json")->Send();
    auto texture = WebRequest::GetTexture(Address(tmp / "icon_lang/jpn.png"))->Send();
    ASSERT_EQ(copy->result(), Result::Success) << copy->error();
    EXPECT_EQ(ReadText(tmp / "data/langlist.json"), "list");
    ASSERT_EQ(texture->result(), Result::Success) << texture->error();
    EXPECT_EQ(texture->texture()->width(), 2);
}

TEST_F(FileAddressTest, FailuresSayWhatIsWrong) {
    fs::create_directories(tmp / "folder");
    WriteText(tmp / "ten.txt", "0123456789");
    // One failure: a request not yet sent, and the result and exact message it must end with.
    struct Case {
        std::shared_ptr<WebRequest> request;
        Result result;
        std::string error;
    };
    // These two need a limit set before they are sent, so they are built ahead of the table. The
    // file holds 10 bytes, 6 more than allowed.
    auto limited = WebRequest::Get(Address(tmp / "ten.txt"));
    limited->SetMaxBytes(4);
    auto limitedFile = WebRequest::GetFile(Address(tmp / "ten.txt"), tmp / "out/ten.txt");
    limitedFile->SetMaxBytes(4);
    const std::string ten = (tmp / "ten.txt").string();
    // What cannot be opened or addressed ends as ConnectionError; what was found but is too large
    // or does not decode ends as DataProcessingError.
    Case cases[] = {
        {WebRequest::Get(Address(tmp / "missing.json")), Result::ConnectionError,
         "Cannot read " + (tmp / "missing.json").string() + ": no such file"},
        {WebRequest::Get(Address(tmp / "folder")), Result::ConnectionError,
         "Cannot read " + (tmp / "folder").string() + ": not a regular file"},
        {limited, Result::DataProcessingError, "The file " + ten + " is larger than the limit of 4 bytes"},
        {limitedFile, Result::DataProcessingError, "The file " + ten + " is larger than the limit of 4 bytes"},
        {WebRequest::GetTexture(Address(tmp / "ten.txt")), Result::DataProcessingError,
         "The reply is not a PNG or JPEG picture"},
        {WebRequest::PostJson(Address(tmp / "ten.txt"), "{}"), Result::ConnectionError, "File addresses can only be read"},
        {WebRequest::Get("file://otherhost" + ten), Result::ConnectionError,
         "A file address must name a local absolute path"},
    };
    for (auto& c : cases) {
        c.request->Send();
        // The expected message doubles as the label of the row when a check fails.
        EXPECT_TRUE(c.request->isDone()) << c.error;
        EXPECT_EQ(c.request->result(), c.result) << c.error;
        EXPECT_EQ(c.request->error(), c.error);
    }
    // A refused copy must not leave its target behind, not even a shortened one.
    EXPECT_FALSE(fs::exists(tmp / "out/ten.txt"));
}

TEST_F(FileAddressTest, AddressesThatCannotBeSentFailAtOnceWithoutRepeatingThem) {
    // Some of these addresses carry a token. The messages are compared whole, so a message that
    // quoted more than the scheme would fail the test.
    const std::pair<std::string, std::string> cases[] = {
        {"", "No address given"},
        // A language server address built from an empty base setting.
        {"/development/tesselang/api/langlist?app=dino&token=s3cret", "Not an address (no http, https or file scheme)"},
        {"ftp://127.0.0.1/file?token=s3cret", "Unsupported address scheme \"ftp\" (http, https or file)"},
        {"javascript:alert(1)", "Unsupported address scheme \"javascript\" (http, https or file)"},
    };
    for (const auto& [url, error] : cases) {
        int calls = 0;
        auto request = WebRequest::Get(url);
        // Registered before Send, because the request ends inside Send and the callback must run
        // exactly once.
        request->OnCompleted([&](WebRequest&) { ++calls; });
        request->Send();
        EXPECT_TRUE(request->isDone()) << url;
        EXPECT_EQ(request->result(), Result::ConnectionError) << url;
        EXPECT_EQ(request->error(), error);
        EXPECT_EQ(calls, 1);
    }
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
}

TEST_F(FileAddressTest, LimitsComeFromTheSettings) {
    WriteText(tmp / "two-mib.bin", std::string(2 * 1024 * 1024, 'x'));
    // The override is in place before the next request is made. At 1 MiB the 2 MiB file is too
    // large for a reply held in memory, while the copy into a file still succeeds.
    Settings::SetOverride("net.maxReplyMiB", "1");
    auto small = WebRequest::Get(Address(tmp / "two-mib.bin"))->Send();
    auto file = WebRequest::GetFile(Address(tmp / "two-mib.bin"), tmp / "copy.bin")->Send();  // own, larger limit
    Settings::SetOverride("net.maxReplyMiB", "-3");  // nonsense falls back to the default
    // Success here shows that the default limit is at least 2 MiB.
    auto fallback = WebRequest::Get(Address(tmp / "two-mib.bin"))->Send();
    // The requests have already ended, so clearing the overrides cannot change the results checked
    // below.
    Settings::ClearOverrides();
    EXPECT_EQ(small->result(), Result::DataProcessingError);
    EXPECT_EQ(file->result(), Result::Success);
    EXPECT_EQ(fallback->result(), Result::Success);
}

}  // namespace
