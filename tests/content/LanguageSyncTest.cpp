/*
 * Runs getLangBG and getLangBac frame by frame against a test server and checks what they request,
 * cache, save in Prefs and log. A synchronisation asks for the list, then the flags, then goes
 * through the languages with an update check and, if the stamp is out of date, the file.
 * LanguageSyncTest holds the server and the object being watched, and the parameterised suites
 * derive from it to inject one fault per case. A run ends in one of two ways: the object hides
 * itself with "online" set to "ya" or deleted, or, after unreadable JSON, it stays visible and
 * "online" is left alone.
 */
#include <gtest/gtest.h>

#include "ContentServers.h"
#include "SyncTest.h"

#include "content/getLangBG.h"
#include "content/getLangBac.h"
#include "platform/core/SceneObject.h"
#include "platform/folders/Settings.h"
#include "platform/prefs/Prefs.h"

namespace {

namespace fs = std::filesystem;
using content_test::Fault;
using content_test::LanguageServerFixture;
using content_test::Slurp;
using platform::LogLevel;
using platform::Prefs;
using Strings = std::vector<std::string>;

// The two are not interchangeable: code names the cache files and flags, while name appears in the
// check and file requests and in the "update_" key in Prefs.
struct Language {
    std::string code, name;
};
const std::vector<Language> kLanguages = {{"eng", "english"}, {"jpn", "japanese"}, {"ind", "bahasa indonesia"}};

// The order is part of the expectation: index 0 is the list, 1 to 3 are the flags by code, and 4
// to 9 are a check and a file for each language by name. Prefix and the index arithmetic in the
// tests rely on it.
const Strings kAllRequests = {"list",          "flag:eng",      "flag:jpn",       "flag:ind",
                              "check:english", "file:english",  "check:japanese", "file:japanese",
                              "check:bahasa indonesia", "file:bahasa indonesia"};

class LanguageSyncTest : public sync_test::SyncTest {
protected:
    void SetUp() override {
        server.Start();
        // The address has to be in the settings before a component starts; without it the
        // synchronisation goes offline before making a request.
        platform::Settings::SetOverride("languageServer", server.Base());
    }

    // An object with getLangBG; it starts in the next frame.
    getLangBG* AddSync(bool testing = false) {
        platform::SceneObject* obj = platform::SceneObject::Create("LanguageSync");
        // RunToEnd and Hidden watch this object, so after a second AddSync they follow the new
        // one.
        syncObject = obj;
        auto* sync = obj->AddComponent<getLangBG>();
        // Setting the switch after AddComponent is early enough, because the component does not
        // start until the next frame.
        sync->testing = testing;
        return sync;
    }
    // Runs until the synchronisation has hidden its object.
    bool RunToEnd() { return RunUntil([this] { return !syncObject->activeSelf(); }); }
    bool Hidden() { return !syncObject->activeSelf(); }
    // Runs until the server has seen `key`, then a few frames more (for endings that hide nothing).
    bool RunPast(const std::string& key) {
        // Counted before running, so that a request for the same key from an earlier
        // synchronisation does not end the wait.
        const int before = server.Count(key);
        const bool seen = RunUntil([&] { return server.Count(key) > before; });
        Run(30);
        return seen;
    }
    void WriteCache(const std::string& file, const std::string& text) {
        platform::testing::WriteText(Cache() / file, text);
    }
    // Sorted because the result is compared as a whole with what FilesUnder returns; callers may
    // give the names in any order, and a surplus file fails the test just like a missing one.
    static Strings CacheFiles(const Strings& names) {
        Strings files;
        for (const auto& n : names) files.push_back("dinlangs/" + n);
        std::sort(files.begin(), files.end());
        return files;
    }
    // n must not exceed the ten entries of kAllRequests. Prefix(3) is the list, flag:eng and
    // flag:jpn.
    static Strings Prefix(std::size_t n) { return Strings(kAllRequests.begin(), kAllRequests.begin() + n); }

    // Set by AddSync, which has to run before RunToEnd or Hidden is used.
    platform::Ref<platform::SceneObject> syncObject;
    LanguageServerFixture server;
};

TEST_F(LanguageSyncTest, FirstSynchronisationStoresEveryFlagFileAndStamp) {
    getLangBG* sync = AddSync();
    // Anything other than 5 will do; it shows that the component overwrites the value when it
    // starts.
    sync->rtoTime = 1;
    ASSERT_TRUE(RunToEnd());

    EXPECT_EQ(sync->rtoTime, 5) << "set when the component first runs";
    EXPECT_EQ(server.Keys(), kAllRequests);
    for (const auto& r : server.Requests())
        if (r.key.rfind("check:", 0) == 0) {
            EXPECT_EQ(r.params.at("update"), "") << r.key << ": never saved";
        }
    EXPECT_EQ(FilesUnder(Data()), CacheFiles({"eng.json", "eng.png", "jpn.json", "jpn.png", "ind.json", "ind.png"}));
    for (const auto& [code, name] : kLanguages) {
        EXPECT_EQ(Slurp(Cache() / (code + ".json")), server.FileOf(code)) << code << ": as served";
        EXPECT_EQ(Slurp(Cache() / (code + ".png")), server.FlagOf(code)) << code;
        EXPECT_EQ(Prefs::GetString("update_" + name), server.StampOf(code)) << name;
        EXPECT_TRUE(Logged(LogLevel::Info, "AssetPath:" + (Cache() / (code + ".json")).string())) << code;
        EXPECT_TRUE(Logged(LogLevel::Info, "AssetPath:" + (Cache() / (code + ".png")).string())) << code;
    }
    EXPECT_TRUE(Logged(LogLevel::Info, Cache().string())) << "the folder was made";
    EXPECT_EQ(Prefs::GetString("online"), "ya");
    EXPECT_EQ(getLangBG::country, (Strings{"english", "japanese", "bahasa indonesia"}));
    EXPECT_EQ(getLangBG::sk_country, (Strings{"eng", "jpn", "ind"}));
    // The list carries a single flag address. The part up to its last "/" is the base for the
    // other flags, to which code and ".png" are added.
    EXPECT_EQ(sync->thumb_url, server.Base() + "/flags/eng.png");
    EXPECT_EQ(Lines(LogLevel::Error), Strings{});
    EXPECT_EQ(Lines(LogLevel::Warning), Strings{});
}

TEST_F(LanguageSyncTest, CurrentStampsMakeNoSecondRequest) {
    AddSync();
    ASSERT_TRUE(RunToEnd());
    // The time stamp reveals a rewrite even if the bytes written were the same.
    const auto engTime = fs::last_write_time(Cache() / "eng.json");
    server.ClearRequests();
    log->Clear();
    // japanese was cached from an older version of the server's data
    Prefs::SetString("update_japanese", "1600000000");

    AddSync();
    ASSERT_TRUE(RunToEnd());
    // Flags are fetched again on each synchronisation; a current stamp saves only the file
    // request.
    EXPECT_EQ(server.Keys(), (Strings{"list", "flag:eng", "flag:jpn", "flag:ind", "check:english", "check:japanese",
                                      "file:japanese", "check:bahasa indonesia"}));
    const auto requests = server.Requests();
    // Index 4 is the first check after the list and three flags. English is current and causes no
    // file request, so the check for japanese follows directly at 5.
    EXPECT_EQ(requests[4].params.at("update"), server.StampOf("eng"));
    EXPECT_EQ(requests[5].params.at("update"), "1600000000");
    EXPECT_EQ(Lines(LogLevel::Warning), (Strings{"english; updated", "bahasa indonesia; updated"}));
    EXPECT_EQ(fs::last_write_time(Cache() / "eng.json"), engTime) << "a current file is not written again";
    EXPECT_EQ(Prefs::GetString("update_japanese"), server.StampOf("jpn"));
    EXPECT_EQ(Prefs::GetString("online"), "ya");
}

TEST_F(LanguageSyncTest, TheTestingSwitchAsksTheTestingSet) {
    AddSync(true);
    ASSERT_TRUE(RunToEnd());
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), kAllRequests.size());
    // Starts at 4, the first update check. The list and the flags before it are not compared here.
    for (std::size_t i = 4; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].key, "testing-" + kAllRequests[i]);
        EXPECT_EQ(requests[i].params.at("app"), "dino");
    }
    for (const auto& [code, name] : kLanguages) {
        EXPECT_EQ(Slurp(Cache() / (code + ".json")), server.FileOf(code, true)) << code;
        EXPECT_EQ(Prefs::GetString("update_" + name), server.StampOf(code, true)) << name;
    }
}

TEST_F(LanguageSyncTest, WithoutAServerItGoesOfflineAtOnce) {
    // Removes the address that SetUp stored.
    platform::Settings::ClearOverrides();
    // Present beforehand, so that its absence at the end proves a deletion.
    Prefs::SetString("online", "ya");
    AddSync();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Lines(LogLevel::Error), Strings{"set offline mode disini check awal muncul, error : No address given"});
    EXPECT_FALSE(Prefs::HasKey("online"));
    EXPECT_TRUE(server.Keys().empty());
    EXPECT_EQ(FilesUnder(Data()), Strings{});
}

// Each request has its own limit of 5 seconds (scaled time runs ten times the wall clock here,
// so the limit passes after half a second of waiting).
struct HangCase {
    std::string key;
    std::size_t requestsBefore;
    Strings filesBefore;
};
// GoogleTest finds this overload through argument-dependent lookup and uses it to describe the
// parameter in its output.
void PrintTo(const HangCase& c, std::ostream* os) { *os << c.key; }

class SyncTimeLimitTest : public LanguageSyncTest, public ::testing::WithParamInterface<HangCase> {};

TEST_P(SyncTimeLimitTest, ARequestHangingPastTheLimitEndsItOffline) {
    const HangCase& c = GetParam();
    server.SetFault(c.key, Fault::Hang);
    engine.clock().timeScale = 10;
    Prefs::SetString("online", "ya");
    AddSync();
    double seen = -1;
    ASSERT_TRUE(RunUntil([&] {
        // Records the first frame in which the hanging request has reached the server. Measuring
        // from the start of the synchronisation would add the time of the requests before it; -1
        // means not seen yet.
        if (seen < 0 && server.Count(c.key) > 0) seen = engine.clock().time;
        return Hidden();
    }));
    ASSERT_GE(seen, 0);
    // At ten times the wall clock, the tolerance of 0.5 s is only 50 ms of real time.
    EXPECT_NEAR(engine.clock().time - seen, 5.0, 0.5) << "hidden when the request's own limit passed";
    EXPECT_FALSE(Prefs::HasKey("online"));
    // One more than requestsBefore, because the hanging request itself also reached the server.
    EXPECT_EQ(server.Keys(), Prefix(c.requestsBefore + 1));
    EXPECT_EQ(FilesUnder(Data()), CacheFiles(c.filesBefore)) << "what was fetched before stays";
    // Lets the held replies go and runs on, so that a synchronisation still waiting for one would
    // show itself by making another request.
    server.ReleaseHangs();
    Run(60);
    EXPECT_EQ(server.Keys().size(), c.requestsBefore + 1) << "nothing more is fetched";
}

INSTANTIATE_TEST_SUITE_P(
    HangPoints, SyncTimeLimitTest,
    ::testing::Values(HangCase{"list", 0, {}}, HangCase{"flag:jpn", 2, {"eng.png"}},
                      HangCase{"check:japanese", 6, {"eng.png", "jpn.png", "ind.png", "eng.json"}},
                      HangCase{"file:bahasa indonesia", 9,
                               {"eng.png", "jpn.png", "ind.png", "eng.json", "jpn.json"}}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "file:bahasa indonesia"
        // becomes "file_bahasa_indonesia".
        std::string name = info.param.key;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(LanguageSyncTest, SlowRepliesWithinTheLimitComplete) {
    // 250 ms each: 2.5 s of scaled time per request, 25 s for the whole synchronisation.
    server.SetFault("*", Fault::Slow, 250);
    engine.clock().timeScale = 10;
    AddSync();
    ASSERT_TRUE(RunToEnd());
    // The ten delays add up to 25 s, far beyond the 5 s limit, so completing shows that the limit
    // applies to each request and not to the total. The lower bound of 20 confirms that the delays
    // really took place.
    EXPECT_GT(engine.clock().time, 20.0);
    EXPECT_EQ(server.Keys(), kAllRequests);
    EXPECT_EQ(Prefs::GetString("online"), "ya");
    EXPECT_EQ(FilesUnder(Data()).size(), 6u);
}

// A language file that cannot be fetched is skipped; its cache and stamp stay as they were.
struct FileFailure {
    Fault fault;
    // Handed to SetFault together with the fault; 0 for the faults that are just a status.
    int amount;
    std::string error;  // the start of the error line
};
void PrintTo(const FileFailure& c, std::ostream* os) { *os << c.error; }

class SyncFileFailureTest : public LanguageSyncTest, public ::testing::WithParamInterface<FileFailure> {};

TEST_P(SyncFileFailureTest, OneLanguageFileFailingMovesOnToTheNext) {
    server.SetFault("file:japanese", GetParam().fault, GetParam().amount);
    // Cache and stamp are both filled beforehand, so that either being overwritten or removed
    // would be noticed.
    WriteCache("jpn.json", "older japanese");
    Prefs::SetString("update_japanese", "1600000000");
    AddSync();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(server.Keys(), kAllRequests);
    const Strings errors = Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 matches only at the start of the string, so this is a prefix test and
    // the rest of the line is left open.
    EXPECT_EQ(errors[0].rfind(GetParam().error, 0), 0u) << errors[0];
    EXPECT_EQ(Slurp(Cache() / "jpn.json"), "older japanese");
    EXPECT_EQ(Prefs::GetString("update_japanese"), "1600000000");
    EXPECT_EQ(Slurp(Cache() / "ind.json"), server.FileOf("ind"));
    EXPECT_EQ(Prefs::GetString("update_bahasa indonesia"), server.StampOf("ind"));
    // A failed language file does not count as being offline, unlike a failed list, flag or check.
    EXPECT_EQ(Prefs::GetString("online"), "ya");
}

// The oversized file is 17 << 20, or 17825792. The list and flag cases further down use 5 << 20,
// or 5242880, which is already over the limit there.
INSTANTIATE_TEST_SUITE_P(Failures, SyncFileFailureTest,
                         ::testing::Values(FileFailure{Fault::NotFound, 0, "HTTP/1.1 404 Not Found"},
                                           FileFailure{Fault::ServerError, 0, "HTTP/1.1 500 Internal Server Error"},
                                           FileFailure{Fault::Huge, 17 << 20, "The reply is larger than the limit of "}));

// Failures of the list, a flag or an update check end the synchronisation with "online" deleted.
struct OfflineFailure {
    std::string key;
    Fault fault;
    int amount;
    Strings errors;  // starts of the error lines
    std::size_t requests;
    Strings files;
};
// The fault number is printed as well, because the same key occurs with several faults.
void PrintTo(const OfflineFailure& c, std::ostream* os) { *os << c.key << " " << static_cast<int>(c.fault); }

class SyncOfflineTest : public LanguageSyncTest, public ::testing::WithParamInterface<OfflineFailure> {};

TEST_P(SyncOfflineTest, AFailureEndsItOffline) {
    const OfflineFailure& c = GetParam();
    server.SetFault(c.key, c.fault, c.amount);
    Prefs::SetString("online", "ya");
    AddSync();
    ASSERT_TRUE(RunToEnd());
    EXPECT_FALSE(Prefs::HasKey("online"));
    // The failing request has to be the last: neither the remaining flags nor any later language
    // is asked for.
    EXPECT_EQ(server.Keys(), Prefix(c.requests));
    EXPECT_EQ(FilesUnder(Data()), CacheFiles(c.files));
    const Strings errors = Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), c.errors.size()) << ::testing::PrintToString(errors);
    for (std::size_t i = 0; i < errors.size(); ++i) EXPECT_EQ(errors[i].rfind(c.errors[i], 0), 0u) << errors[i];
}

// Starts the error line when the list request fails; a failing flag logs its error without it.
const std::string kOffline = "set offline mode disini check awal muncul, error : ";

INSTANTIATE_TEST_SUITE_P(
    Failures, SyncOfflineTest,
    ::testing::Values(
        OfflineFailure{"list", Fault::ServerError, 0, {kOffline + "HTTP/1.1 500 Internal Server Error"}, 1, {}},
        OfflineFailure{"list", Fault::NotFound, 0, {kOffline + "HTTP/1.1 404 Not Found"}, 1, {}},
        OfflineFailure{"list", Fault::Huge, 5 << 20, {kOffline + "The reply is larger than the limit of "}, 1, {}},
        OfflineFailure{"flag:jpn", Fault::NotFound, 0, {"HTTP/1.1 404 Not Found"}, 3, {"eng.png"}},
        OfflineFailure{"flag:jpn", Fault::InvalidJson, 0, {"The reply is not a PNG or JPEG picture"}, 3, {"eng.png"}},
        OfflineFailure{"flag:jpn", Fault::Huge, 5 << 20, {"The reply is larger than the limit of "}, 3, {"eng.png"}},
        // The update check's failure has no line of its own.
        OfflineFailure{"check:japanese", Fault::ServerError, 0, {}, 7, {"eng.png", "jpn.png", "ind.png", "eng.json"}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Picture formats other than PNG and JPEG never reach the decoder (a crafted 16-bit PNM made it
// read out of bounds) and are never stored as a flag.
TEST_F(LanguageSyncTest, AFlagThatIsAnotherKindOfPictureIsRefusedAndNotStored) {
    // A well-formed picture: 4 by 4 samples with a maximum of 65535 take two bytes each, which
    // makes the 32 bytes that follow the header. It is therefore refused for its format and not
    // for being cut short.
    server.SetBody("flag:jpn", std::string("P5\n4 4\n65535\n") + std::string(32, '\x7f'));
    AddSync();
    ASSERT_TRUE(RunToEnd());
    // The first flag was stored before the refusal, and no language file follows because a failed
    // flag ends the synchronisation.
    EXPECT_EQ(FilesUnder(Data()), CacheFiles({"eng.png"}));
    const Strings errors = Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_EQ(errors[0].rfind("The reply is not a PNG or JPEG picture", 0), 0u) << errors[0];
}

TEST_F(LanguageSyncTest, AListThatIsNotJsonEndsItWithoutMarkingOffline) {
    const std::pair<Fault, std::string> cases[] = {
        {Fault::InvalidJson, ""},
        {Fault::None, R"({"country": "english", "sk_country": ["eng"]})"},  // a mapping error
        {Fault::None, R"(["english", "eng"])"},                             // not an object
    };
    for (const auto& [fault, list] : cases) {
        server.ClearRequests();
        log->Clear();
        server.SetFault("list", fault);
        // An empty text means that the fault itself provides the unreadable reply.
        if (!list.empty()) server.SetList(list);
        // Both starting states are needed: "online" has to survive if present and must not be
        // created if absent.
        for (const bool online : {true, false}) {
            if (online) Prefs::SetString("online", "ya");
            else Prefs::DeleteKey("online");
            AddSync();
            // RunToEnd would not work here, since this ending leaves the object visible.
            ASSERT_TRUE(RunPast("list"));
            EXPECT_FALSE(Hidden()) << list;
            EXPECT_EQ(Prefs::HasKey("online"), online) << "neither marked offline nor online: " << list;
            // Hidden by hand, so that the finished object does not stay active beside the one the
            // next round adds.
            syncObject->SetActive(false);
        }
        // One list request for each value of online, and nothing after it.
        EXPECT_EQ(server.Keys(), (Strings{"list", "list"})) << list;
        const Strings errors = Lines(LogLevel::Error);
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[0].rfind("The language list cannot be read: ", 0), 0u) << errors[0];
    }
    EXPECT_EQ(FilesUnder(Data()), Strings{});
}

TEST_F(LanguageSyncTest, ALanguageFileThatIsNotALanguageFileEndsItAndChangesNothing) {
    const std::string replies[] = {
        "{not json",
        R"({"NAME": "T. rex", "update": "1700000101"})",  // NAME must be an array
        R"({"update": 1700000101})",                      // the stamp must be a string
        "[1, 2]",
    };
    for (const std::string& reply : replies) {
        server.ClearRequests();
        log->Clear();
        server.SetBody("file:japanese", reply);
        // Prepared afresh for each reply, so that a round that changes the file or the stamp does
        // not disturb the next.
        WriteCache("jpn.json", "older japanese");
        Prefs::SetString("update_japanese", "1600000000");
        Prefs::SetString("online", "ya");
        AddSync();
        ASSERT_TRUE(RunPast("file:japanese")) << reply;
        EXPECT_FALSE(Hidden()) << reply;
        // The check for the third language would be the next request, so a count of 0 shows that
        // the synchronisation stopped at japanese instead of moving on as it does after a failed
        // download.
        EXPECT_EQ(server.Count("check:bahasa indonesia"), 0) << "it ends there: " << reply;
        EXPECT_EQ(Slurp(Cache() / "jpn.json"), "older japanese") << reply;
        EXPECT_EQ(Prefs::GetString("update_japanese"), "1600000000") << reply;
        EXPECT_EQ(Slurp(Cache() / "eng.json"), server.FileOf("eng")) << "written before stays";
        EXPECT_EQ(Prefs::GetString("update_english"), server.StampOf("eng"));
        EXPECT_EQ(Prefs::GetString("online"), "ya") << "not marked offline";
        const Strings errors = Lines(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << reply;
        EXPECT_EQ(errors[0].rfind("The language file of japanese cannot be read: ", 0), 0u) << errors[0];
        syncObject->SetActive(false);
    }
    // Checked once after the loop, because none of the four rounds may get as far as the third
    // language.
    EXPECT_FALSE(fs::exists(Cache() / "ind.json"));
}

TEST_F(LanguageSyncTest, HostileLanguageCodesWriteNothingOutsideTheCache) {
    // Paired with the valid code "jpn", so it is the length of the name that gets this language
    // skipped.
    const std::string longName(65, 'n');
    // Names and codes are paired by index. There are eleven names but ten codes, so "no code" is
    // left with an empty one. The \n sequences are JSON escapes inside a raw string and become
    // real line breaks only when the list is parsed.
    server.SetList(R"({"thumb_url": "{base}/flags/eng.png",
        "country":    ["evil", "english", "dots", "upper", "slash", "empty", "newline", "nine", "bahasa\nindonesia", ")" +
                   longName + R"(", "no code"],
        "sk_country": ["../evil", "eng", "..", "EN", "a/b", "", "jp\nn", "abcdefghi", "ind", "jpn"]})");
    AddSync();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(FilesUnder(Data()), CacheFiles({"eng.json", "eng.png"}));
    // Searches the whole temporary folder and not just Data(), so that a file written through
    // "../" would be found where it lands.
    for (const std::string& file : FilesUnder(tmp.Path()))
        EXPECT_TRUE(file.rfind("data/dinlangs/eng.", 0) == 0 || file.rfind("xdg-config/", 0) == 0 ||
                    file.rfind("content/", 0) == 0)
            << file;
    EXPECT_EQ(server.Keys(), (Strings{"list", "flag:eng", "check:english", "file:english"}));
    const Strings errors = Lines(LogLevel::Error);
    // Eleven names less the one usable pair, english with eng.
    EXPECT_EQ(errors.size(), 10u) << "one line per skipped language:\n" << ::testing::PrintToString(errors);
    EXPECT_TRUE(Logged(LogLevel::Error,
                       R"(Language "evil" skipped: its code "../evil" is not 2 to 8 lower-case letters)"));
    // The line break in the code appears as \x0a, which keeps the message on one line of the log.
    EXPECT_TRUE(Logged(LogLevel::Error,
                       R"(Language "newline" skipped: its code "jp\x0an" is not 2 to 8 lower-case letters)"));
    EXPECT_TRUE(Logged(LogLevel::Error,
                       R"(Language ind skipped: its name "bahasa\x0aindonesia" is empty, too long or holds control characters)"));
    EXPECT_TRUE(Logged(LogLevel::Error, R"(Language "no code" skipped: its code "" is not 2 to 8 lower-case letters)"));
    // Skipped languages are no failure of the synchronisation, so it still ends online.
    EXPECT_EQ(Prefs::GetString("online"), "ya");
    EXPECT_EQ(Prefs::GetString("update_english"), server.StampOf("eng"));
}

TEST_F(LanguageSyncTest, AFlagAddressThatIsALocalFileIsNotRead) {
    // The flag base taken from secret/x.png leads to secret/eng.png, which exists. The refusal
    // therefore cannot come from a missing file.
    platform::testing::WriteText(tmp / "secret/eng.png", "local secret");
    server.SetList(R"({"thumb_url": "file://)" + (tmp / "secret/x.png").string() +
                   R"(", "country": ["english"], "sk_country": ["eng"]})");
    Prefs::SetString("online", "ya");
    AddSync();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(FilesUnder(Data()), Strings{});
    EXPECT_EQ(Lines(LogLevel::Error),
              Strings{"The flag address of eng is a local file; flags come over http or https only"});
    EXPECT_FALSE(Prefs::HasKey("online"));
    EXPECT_EQ(server.Keys(), Strings{"list"});
}

TEST_F(LanguageSyncTest, ABareFlagNameIsAFailedRequest) {
    // A thumb_url without "/" leaves the flag base empty: the address is the bare file name.
    server.SetList(R"({"thumb_url": "eng.png", "country": ["english"], "sk_country": ["eng"]})");
    AddSync();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(FilesUnder(Data()), Strings{});
    EXPECT_FALSE(Prefs::HasKey("online"));
    EXPECT_EQ(Lines(LogLevel::Error).size(), 1u);
}

// AddList does not set syncObject, so these tests wait for a field or for the server's request
// count instead of using RunToEnd or Hidden.
class LanguageListTest : public LanguageSyncTest {
protected:
    getLangBac* AddList() {
        platform::SceneObject* obj = platform::SceneObject::Create("LanguageList");
        return obj->AddComponent<getLangBac>();
    }
};

TEST_F(LanguageListTest, KeepsTheExtendedListInItsFields) {
    // Some fields are named differently from their keys: ui goes to UI, NAME to names, DESC to
    // desc and FUN_FACT to ffact. The "status" key is extra and must not stop the list from being
    // read.
    server.SetList(R"({"update": "1700000500", "thumb_url": "{base}/flags/eng.png",
        "country": ["english", "japanese"], "sk_country": ["eng", "jpn"], "ui": ["Play", "Library"],
        "NAME": ["T. rex"], "DIETARY": ["Carnivore"], "SUBCLASS": ["Theropod"], "DESC": ["Big."],
        "FUN_FACT": ["Strong bite."], "status": "ok"})");
    getLangBac* list = AddList();
    // Only country is waited for, so the other fields have to be filled by the time it is.
    ASSERT_TRUE(RunUntil([&] { return !list->country.empty(); }));
    EXPECT_EQ(list->update, "1700000500");
    EXPECT_EQ(list->thumb_url, server.Base() + "/flags/eng.png");
    EXPECT_EQ(list->sk_country, (Strings{"eng", "jpn"}));
    EXPECT_EQ(list->UI, (Strings{"Play", "Library"}));
    EXPECT_EQ(list->names, Strings{"T. rex"});
    EXPECT_EQ(list->dietary, Strings{"Carnivore"});
    EXPECT_EQ(list->subclass, Strings{"Theropod"});
    EXPECT_EQ(list->desc, Strings{"Big."});
    EXPECT_EQ(list->ffact, Strings{"Strong bite."});
    EXPECT_EQ(server.Keys(), Strings{"list"});
    EXPECT_EQ(FilesUnder(Data()), Strings{}) << "nothing is cached";
}

TEST_F(LanguageListTest, FailuresLeaveTheFieldsAsTheyWere) {
    const std::pair<Fault, std::string> cases[] = {{Fault::NotFound, "HTTP/1.1 404 Not Found"},
                                                   {Fault::InvalidJson, "The language list cannot be read: "}};
    for (const auto& [fault, error] : cases) {
        log->Clear();
        server.SetFault("list", fault);
        getLangBac* list = AddList();
        // Filled before the component's first frame, so that a failure that clears or replaces the
        // list would show.
        list->country = {"kept"};
        const int before = server.Count("list");
        ASSERT_TRUE(RunUntil([&] { return server.Count("list") > before; }));
        // The request reaching the server does not mean that the reply has been handled; these
        // frames leave time for the error to be logged.
        Run(20);
        EXPECT_EQ(list->country, Strings{"kept"});
        const Strings errors = Lines(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind(error, 0), 0u) << errors[0];
    }
}

}  // namespace
