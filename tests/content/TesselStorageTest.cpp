#include <gtest/gtest.h>

#include "ContentServers.h"
#include "SyncTest.h"

#include "content/TesselStorage.h"
#include "platform/core/SceneObject.h"
#include "platform/folders/Settings.h"

// The storage routines against the fixture service. The service's signed addresses are "http://"
// ones, which the client raises to "https://". The file server of the end-to-end tests speaks TLS
// with a certificate of the tests' own authority, trusted through the setting net.extraCaFile;
// the other tests check everything up to the fetch: the form, the reply, the raising, the
// refusals and the yields.

namespace {

namespace fs = std::filesystem;
using content_test::Fault;
using content_test::FirstBytesProbe;
using content_test::StorageServiceFixture;
using platform::LogLevel;
using TesselKit::Tools::ResponseSingle;
using TesselKit::Tools::StorageRun;
using TesselKit::Tools::StorageYield;
using TesselKit::Tools::TesselStorage;
using Strings = std::vector<std::string>;

constexpr const char* kKey = "k3y-not-for-logs";

struct Runner : platform::Component {};

class TesselStorageTest : public sync_test::SyncTest {
protected:
    void SetUp() override {
        platform::testing::WriteText(files / "level1.json", R"({"level": 1})");
        storage.Start();
        platform::Settings::SetOverride("signedUrlEndpoint", storage.Base());
        runner = platform::SceneObject::Create("Storage")->AddComponent<Runner>();
    }
    // A run whose yields are collected into `yields`.
    std::shared_ptr<StorageRun> NewRun() {
        auto run = std::make_shared<StorageRun>();
        run->OnYield([this](const StorageYield& y) { yields.push_back(y.Describe()); });
        return run;
    }
    // The yields with repeats folded: {"wait", "wait", "error"} -> {"wait", "error"}.
    Strings Folded() const {
        Strings out;
        for (const auto& y : yields)
            if (out.empty() || out.back() != y) out.push_back(y);
        return out;
    }
    void ExpectKeyNeverLogged() {
        for (const auto& line : log->Texts()) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
    }

    fs::path files = tmp / "storage";
    fs::path target = tmp / "downloads" / "level1.json";
    StorageServiceFixture storage{files};
    Runner* runner = nullptr;
    Strings yields;
};

TEST(TesselStorageAddressTest, SignedAddressesAreRaisedToHttpsAndNothingElseIsTaken) {
    const std::pair<std::string, std::string> cases[] = {
        {"http://files.test/a.bin?sig=1", "https://files.test/a.bin?sig=1"},
        {"HTTP://files.test/a.bin", "https://files.test/a.bin"},
        {"https://files.test/a.bin", "https://files.test/a.bin"},
        {"file:///etc/passwd", ""},
        {"ftp://files.test/a.bin", ""},
        {"//files.test/a.bin", ""},
        {"", ""},
    };
    for (const auto& [url, expected] : cases) {
        ResponseSingle reply;
        reply.code = 200;
        reply.data.emplace().url = url;
        EXPECT_EQ(TesselStorage::SignedAddress(reply), expected) << url;
    }
    EXPECT_EQ(TesselStorage::SignedAddress(ResponseSingle{}), "") << "no data";
}

TEST_F(TesselStorageTest, AnHttpSignedAddressIsFetchedOverTls) {
    FirstBytesProbe probe;
    storage.SetSignedUrl("http://127.0.0.1:" + std::to_string(probe.port()) + "/files/level1.json?sig=abc");
    auto run = NewRun();
    auto resp = std::make_shared<std::optional<ResponseSingle>>();
    runner->StartRoutine(TesselStorage::DL(kKey, "dino", "1.0", "level1.json", target.string(), resp, run));
    ASSERT_TRUE(RunUntil([&] { return run->isDone(); }));

    const std::string first = probe.FirstBytes();
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(first[0]), 0x16) << "a TLS handshake record, not \"" << first << "\"";
    EXPECT_EQ(static_cast<unsigned char>(first[1]), 0x03);
    EXPECT_EQ(Folded(), (Strings{"wait", "error"}));
    EXPECT_FALSE(fs::exists(target));
    ASSERT_TRUE(resp->has_value()) << "the storage reply was read";
    EXPECT_EQ((*resp)->code, 200);
    ASSERT_EQ(storage.Requests().size(), 1u);
    const auto form = storage.Requests()[0].params;
    EXPECT_EQ(form.at("key"), kKey);
    EXPECT_EQ(form.at("app"), "dino");
    EXPECT_EQ(form.at("filepath"), "level1.json");
    EXPECT_EQ(form.count("version"), 0u) << "the version is not sent";
    ExpectKeyNeverLogged();
}

// The signed file server: https on 127.0.0.1 with the test authority's certificate.
class SignedFileServer {
public:
    explicit SignedFileServer(fs::path folder)
        : server_(KESTREL_NET_FIXTURES "/test-server-cert.pem", KESTREL_NET_FIXTURES "/test-server-key.pem") {
        server_.server().Get(R"(/files/(.+))", [folder](const httplib::Request& req, httplib::Response& res) {
            if (!req.has_param("sig")) {
                res.status = 403;
                return;
            }
            res.set_content(platform::testing::ReadText(folder / req.matches[1].str()), "application/json");
        });
        server_.Start();
    }
    // What the storage service hands out: an http address, which the client raises to https.
    std::string SignedUrl(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(server_.port()) + "/files/" + name + "?sig=abc";
    }

private:
    platform::testing::TestServer server_;
};

TEST_F(TesselStorageTest, ASignedFileIsFetchedOverVerifiedTlsIntoItsTarget) {
    SignedFileServer files{this->files};
    storage.SetSignedUrl(files.SignedUrl("level1.json"));
    platform::Settings::SetOverride("net.extraCaFile", KESTREL_NET_FIXTURES "/test-ca-cert.pem");

    auto run = NewRun();
    auto resp = std::make_shared<std::optional<ResponseSingle>>();
    runner->StartRoutine(TesselStorage::DL(kKey, "dino", "1.0", "level1.json", target.string(), resp, run));
    ASSERT_TRUE(RunUntil([&] { return run->isDone(); }));
    EXPECT_EQ(Folded().back(), "true") << ::testing::PrintToString(yields);
    EXPECT_EQ(platform::testing::ReadText(target), R"({"level": 1})");

    auto text = NewRun();
    runner->StartRoutine(TesselStorage::Json(kKey, "dino", "1.0", "level1.json", text));
    ASSERT_TRUE(RunUntil([&] { return text->isDone(); }));
    EXPECT_EQ(text->current().kind, StorageYield::Kind::Text);
    EXPECT_EQ(text->current().text, R"({"level": 1})");
    EXPECT_EQ(log->Texts(LogLevel::Error), Strings{});
    ExpectKeyNeverLogged();
}

TEST_F(TesselStorageTest, WithoutTheAuthorityTheSignedFetchFailsAndWritesNothing) {
    SignedFileServer files{this->files};
    storage.SetSignedUrl(files.SignedUrl("level1.json"));
    auto run = NewRun();
    runner->StartRoutine(TesselStorage::DL(kKey, "dino", "1.0", "level1.json", target.string(), nullptr, run));
    ASSERT_TRUE(RunUntil([&] { return run->isDone(); }));
    EXPECT_EQ(Folded().back(), "error");
    EXPECT_FALSE(fs::exists(target));
}

struct StorageFailure {
    std::string name;
    Fault fault;
    std::string reply;  // the signed-address reply, "" for the service's own
    std::string error;  // start of the error line
};
void PrintTo(const StorageFailure& c, std::ostream* os) { *os << c.name; }

class TesselStorageFailureTest : public TesselStorageTest, public ::testing::WithParamInterface<StorageFailure> {};

TEST_P(TesselStorageFailureTest, EveryRoutineYieldsErrorAndWritesNothing) {
    const StorageFailure& c = GetParam();
    storage.SetFault("sign", c.fault);
    if (!c.reply.empty()) storage.SetSignReply(c.reply);
    for (int routine = 0; routine < 2; ++routine) {
        yields.clear();
        log->Clear();
        auto run = NewRun();
        if (routine == 0)
            runner->StartRoutine(TesselStorage::DL(kKey, "dino", "1.0", "level1.json", target.string(), nullptr, run));
        else
            runner->StartRoutine(TesselStorage::Json(kKey, "dino", "1.0", "level1.json", run));
        ASSERT_TRUE(RunUntil([&] { return run->isDone(); }));
        EXPECT_EQ(yields, Strings{"error"}) << c.name << " routine " << routine;
        const Strings errors = log->Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
        ExpectKeyNeverLogged();
    }
    EXPECT_FALSE(fs::exists(target));
    for (const auto& key : storage.Keys()) EXPECT_EQ(key, "sign") << "no file is fetched";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, TesselStorageFailureTest,
    ::testing::Values(
        StorageFailure{"status500", Fault::ServerError, "", "TesselStorage: the signed-address request failed: HTTP/1.1 500"},
        StorageFailure{"notJson", Fault::InvalidJson, "", "TesselStorage: the storage reply cannot be read: "},
        StorageFailure{"code404", Fault::None, R"({"code": 404, "success": false, "message": "no such file"})",
                       "TesselStorage: the storage service answered code 404 without data"},
        StorageFailure{"noData", Fault::None, R"({"code": 200, "success": true})",
                       "TesselStorage: the storage service answered code 200 without data"},
        StorageFailure{"localFile", Fault::None, R"({"code": 200, "data": {"url": "file:///etc/hostname"}})",
                       "TesselStorage: the signed address is not an http or https address"}),
    [](const auto& info) { return info.param.name; });

TEST_F(TesselStorageTest, DownloadYieldsNothingUntilTheReplyThenTheReplyOnce) {
    FirstBytesProbe probe;
    storage.SetFault("sign", Fault::Slow, 100);
    storage.SetSignedUrl("http://127.0.0.1:" + std::to_string(probe.port()) + "/files/level1.json");
    auto run = NewRun();
    runner->StartRoutine(TesselStorage::Download(kKey, "dino", "1.0", "level1.json", target.string(), *runner, run));
    ASSERT_TRUE(RunUntil([&] { return run->isDone(); }));
    ASSERT_GE(yields.size(), 2u);
    EXPECT_EQ(Folded(), (Strings{"null", "reply"}));
    EXPECT_EQ(run->current().kind, StorageYield::Kind::Reply);
    EXPECT_EQ(run->current().reply.code, 200);
    ASSERT_TRUE(run->current().reply.data);
    EXPECT_NE(run->current().reply.data->url.find("/files/level1.json"), std::string::npos);
}

TEST_F(TesselStorageTest, DownloadEndsWithErrorWhenNoReplyComes) {
    storage.SetFault("sign", Fault::ServerError);
    auto run = NewRun();
    runner->StartRoutine(TesselStorage::Download(kKey, "dino", "1.0", "level1.json", target.string(), *runner, run));
    ASSERT_TRUE(RunUntil([&] { return run->isDone(); }));
    EXPECT_EQ(Folded(), (Strings{"null", "error"}));
}

TEST_F(TesselStorageTest, AStoppedRoutineStillEndsItsRun) {
    storage.SetFault("sign", Fault::Hang);
    auto run = NewRun();
    runner->StartRoutine(TesselStorage::Json(kKey, "dino", "1.0", "level1.json", run));
    ASSERT_TRUE(RunUntil([&] { return storage.Count("sign") == 1; }));
    EXPECT_FALSE(run->isDone());
    runner->gameObject().SetActive(false);  // stops the object's routines
    EXPECT_TRUE(run->isDone());
    EXPECT_TRUE(yields.empty());
}

}  // namespace
