/*
 * Follows analytics calls from the static Analytics interface through the installed backend to
 * what is recorded. With the queued backend, events become JSON lines in the state folder, and the
 * tests read that file back. Settings overrides steer collection, the queue's size limit and the
 * answer of the dependency check, which finishes later and is therefore awaited over engine
 * frames. The last two tests run without the fixture, on a bare DependencyCheck and an in-memory
 * backend, so they do their own set-up and clean-up.
 */
#include <regex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "platform/analytics/AnalyticsTestSupport.h"
#include "platform/analytics/MemoryAnalytics.h"
#include "platform/net/TestServer.h"

using namespace platform;
using analytics_test::ServiceTest;
using nlohmann::json;
using platform::testing::FramesUntil;
using platform::testing::WriteText;
namespace fs = std::filesystem;

namespace {

using AnalyticsTest = ServiceTest;

TEST_F(AnalyticsTest, EventsAreQueuedInTheStateFolderWithIdTimeSessionNameAndParameters) {
    Analytics::LogEvent(Analytics::kEventSelectItem, "library", "tyrannosaurus_rex");
    Analytics::SetCurrentScreen(Analytics::kEventScreenView, "cardsc");

    EXPECT_EQ(QueueFile(), tmp / "state" / "kestrel" / "analytics.jsonl");
    const std::vector<json> events = Queued();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["name"], "select_item");
    EXPECT_EQ(events[0]["params"], (json{{"library", "tyrannosaurus_rex"}}));
    EXPECT_EQ(events[1]["name"], "screen_view");
    // A screen report is stored as an ordinary event whose first argument appears twice, as the
    // event's name and as screen_name.
    EXPECT_EQ(events[1]["params"], (json{{"screen_name", "screen_view"}, {"screen_class", "cardsc"}}));

    // regex_match has to cover the whole string, so a longer id or a time without exactly three
    // decimals fails.
    const std::regex id("[0-9a-f]{32}");
    const std::regex time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (const auto& e : events) {
        EXPECT_TRUE(std::regex_match(e["id"].get<std::string>(), id)) << e;
        EXPECT_TRUE(std::regex_match(e["time"].get<std::string>(), time)) << e;
        EXPECT_TRUE(EventQueue::IsEvent(e));
    }
    EXPECT_NE(events[0]["id"], events[1]["id"]);
    EXPECT_EQ(events[0]["session"], events[1]["session"]) << "one session within the time-out";
    EXPECT_TRUE(log->Texts().empty()) << "queuing is silent";
}

TEST_F(AnalyticsTest, BadNamesAndValuesAreRefusedAndNothingIsQueued) {
    struct Case {
        // The last field is a fragment looked for in the exception's message, not the full text.
        std::string event, parameter, value, problem;
    };
    // Two rows sit one past a limit: 41 characters for a name and 101 for a value. The line break
    // in a parameter name must appear in the message as a backslash and an n.
    const std::vector<Case> cases = {
        {"", "p", "v", "event name \"\" is not"},
        {"1st", "p", "v", "event name \"1st\" is not"},
        {"two words", "p", "v", "event name \"two words\""},
        {std::string(41, 'e'), "p", "v", "event name"},
        {"ok", "bad-name", "v", "parameter name \"bad-name\""},
        {"ok", "line\nbreak", "v", "parameter name \"line\\nbreak\""},
        {"ok", "p", std::string(101, 'v'), "the value of parameter p is longer than 100 characters"},
        {"ok", "p", "\xff\xfe", "the value of parameter p is not valid UTF-8"},
        {"ok", "p", "\xc0\xaf", "not valid UTF-8"},  // an overlong '/'
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event + " / " + c.parameter);
        try {
            Analytics::LogEvent(c.event, c.parameter, c.value);
            // Reached only if nothing was thrown; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(Analytics::LogEvent("ok", {{"p", "1"}, {"p", "2"}}), std::invalid_argument);
    EXPECT_THROW(Analytics::SetCurrentScreen(std::string(101, 's'), "cls"), std::invalid_argument);
    EXPECT_THROW(Analytics::SetSessionTimeout(std::chrono::milliseconds(-1)), std::invalid_argument);
    // A refused event must not even create the file, so the checks have to come before any
    // writing.
    EXPECT_FALSE(fs::exists(QueueFile()));

    // The limits themselves are fine; a value counts characters, not bytes.
    std::string hundred;
    // Each é takes two bytes, so this value is 100 characters but 200 bytes, and would be refused
    // if bytes were counted.
    for (int i = 0; i < 100; ++i) hundred += "\xc3\xa9";
    Analytics::LogEvent(std::string(40, 'e'), "p", hundred);
    ASSERT_EQ(Queued().size(), 1u);
    EXPECT_EQ(Queued()[0]["params"]["p"], hundred);
}

// Recording needs both the setting and the app's own switch: false with true and true with false
// store nothing, true with true stores the event.
TEST_F(AnalyticsTest, CollectionTurnedOffRecordsNothing) {
    Settings::SetOverride("analytics.collection", "false");
    Analytics::SetCollectionEnabled(true);
    Analytics::LogEvent("select_item", "library", "stegosaurus");
    EXPECT_FALSE(fs::exists(QueueFile())) << "the setting wins over the app";

    Settings::SetOverride("analytics.collection", "true");
    Analytics::SetCollectionEnabled(false);
    Analytics::SetCurrentScreen("screen_view", "cardsc");
    EXPECT_FALSE(fs::exists(QueueFile()));
    Analytics::SetCollectionEnabled(true);
    Analytics::SetCurrentScreen("screen_view", "cardsc");
    // Exactly one event also shows that the calls made while collection was off were dropped, not
    // kept for later.
    EXPECT_EQ(Queued().size(), 1u);
}

TEST_F(AnalyticsTest, ASessionEndsAfterTheTimeOutWithoutEvents) {
    auto now = std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 50));
    // The clock captures the local variable by reference, so advancing it moves the backend's
    // time. No event may be logged through this backend once the test body has ended.
    backend->SetClock([&now] { return now; });
    Analytics::SetSessionTimeout(std::chrono::hours(1));
    Analytics::LogEvent("a", "p", "1");
    // 59 minutes is within the one-hour time-out, so a and b share a session.
    now += std::chrono::minutes(59);
    Analytics::LogEvent("b", "p", "2");
    // With a time-out of zero, any gap between events starts a new session.
    Analytics::SetSessionTimeout(std::chrono::milliseconds(0));
    now += std::chrono::milliseconds(3);
    Analytics::LogEvent("c", "p", "3");
    // A session number taken from the millisecond time alone would be equal for c and d, so this
    // step forces the number to be raised beyond it.
    now += std::chrono::microseconds(1);  // the same millisecond
    Analytics::LogEvent("d", "p", "4");
    const auto events = Queued();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0]["session"], events[1]["session"]);
    EXPECT_GT(events[2]["session"].get<std::int64_t>(), events[1]["session"].get<std::int64_t>());
    EXPECT_GT(events[3]["session"].get<std::int64_t>(), events[2]["session"].get<std::int64_t>())
        << "a later session always has a larger number, even within the same millisecond";
    EXPECT_EQ(backend->sessionTimeout(), std::chrono::milliseconds(0));
}

TEST_F(AnalyticsTest, AnEventThatCannotBeStoredThrowsAndTheQueueStaysAsItWas) {
    Settings::SetOverride("analytics.maxQueueMiB", "1");
    // Fills the file to 1,048,566 of the 1,048,576 bytes allowed. The 10 bytes left cannot hold an
    // event, whose id alone has 32 digits, and the unchanged size below rules out a partly written
    // line.
    WriteText(QueueFile(), std::string((1 << 20) - 10, '\n'));
    EXPECT_THROW(Analytics::LogEvent("select_item", "library", "stegosaurus"), std::runtime_error);
    EXPECT_EQ(fs::file_size(QueueFile()), (1u << 20) - 10);
}

// Starts a check and runs frames until it is done. EXPECT is used because a fatal ASSERT cannot
// return from a function with a result, so result() is read even after a failed wait.
DependencyStatus RunCheck(Engine& engine) {
    auto check = Analytics::CheckDependenciesAsync();
    EXPECT_TRUE(FramesUntil(engine, [&] { return check->isDone(); }));
    return check->result();
}

TEST_F(AnalyticsTest, TheDependencyCheckSucceedsWithAWritableStateFolder) {
    EXPECT_EQ(RunCheck(engine), DependencyStatus::Available);
    EXPECT_EQ(Analytics::DefaultApp().name, "default");
}

TEST_F(AnalyticsTest, TheDependencyCheckFailsWithoutAStateFolder) {
    WriteText(tmp / "not-a-folder", "x");
    // The path names a regular file, so no state folder can be made beneath it. Folders must be
    // configured again because the fixture already did so with the earlier environment.
    env.Set("XDG_STATE_HOME", (tmp / "not-a-folder").string());
    Folders::Configure({});
    EXPECT_EQ(RunCheck(engine), DependencyStatus::NoPermission);
}

// "auto" leaves the real check in charge, while a status name forces that result. An unknown word
// gives Other together with one warning.
TEST_F(AnalyticsTest, TheDependencyCheckCanBeMadeToFailThroughTheSettings) {
    struct Case {
        const char* setting;
        DependencyStatus result;
        bool warns;
    };
    const std::vector<Case> cases = {
        {"auto", DependencyStatus::Available, false},
        {"Missing", DependencyStatus::Missing, false},
        {"UpdateRequired", DependencyStatus::UpdateRequired, false},
        {"broken", DependencyStatus::Other, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        log->Clear();
        Settings::SetOverride("analytics.dependencyCheck", c.setting);
        EXPECT_EQ(RunCheck(engine), c.result);
        EXPECT_EQ(log->Texts(LogLevel::Warning).size(), c.warns ? 1u : 0u);
        // Each status must survive the trip to text and back, since the setting is given as text.
        EXPECT_EQ(ParseDependencyStatus(ToString(c.result)), c.result);
    }
}

TEST(DependencyCheck, CompletesFromAnotherThreadOnceAndIsReadOnTheMainThread) {
    DependencyCheck check;
    EXPECT_FALSE(check.isDone());
    // Joining before the second Complete fixes the order, so it is certain which result came
    // first.
    std::thread([&] { check.Complete(DependencyStatus::Disabled); }).join();
    check.Complete(DependencyStatus::Available);
    EXPECT_TRUE(check.isDone());
    EXPECT_EQ(check.result(), DependencyStatus::Disabled) << "the first result counts";
}

TEST(MemoryAnalytics, HeldChecksWaitForTheTestAndReportsCanFail) {
    auto memory = std::make_shared<MemoryAnalytics>();
    Analytics::SetBackend(memory);
    // Held checks stay open until CompleteChecks is called, which lets the test look at the
    // waiting state without a race.
    memory->HoldChecks();
    auto check = Analytics::CheckDependenciesAsync();
    EXPECT_EQ(memory->checksWaiting(), 1);
    EXPECT_FALSE(check->isDone());
    std::thread([&] { memory->CompleteChecks(DependencyStatus::Available); }).join();
    EXPECT_TRUE(check->isDone());

    Analytics::SetCurrentScreen("screen_view", "cardsc");
    // The screen reported before this stays recorded, while the failing event throws and leaves no
    // entry.
    memory->reportFailure = "service down";
    EXPECT_THROW(Analytics::LogEvent("select_item", "p", "v"), std::runtime_error);
    ASSERT_EQ(memory->screens.size(), 1u);
    EXPECT_EQ(memory->screens[0].screenClass, "cardsc");
    EXPECT_TRUE(memory->events.empty());
    // There is no fixture here to remove the backend, so without this line it would stay installed
    // for later tests.
    Analytics::SetBackend(nullptr);
}

}  // namespace
