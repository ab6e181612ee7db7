// GeneralFunction, StringUtility, DateTimeUtility, CollectionUtility, Timer, TaskUtility and the
// small scene-bound components.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "FoundationTest.h"
#include "foundation/AppRedirect.h"
#include "foundation/Analytics/GoogleAnalytics.h"
#include "foundation/Analytics/ScreenLogger.h"
#include "foundation/CollectionUtility.h"
#include "foundation/DateTimeUtility.h"
#include "foundation/DeleteAllPprefs.h"
#include "foundation/GeneralFunction.h"
#include "foundation/StringUtility.h"
#include "foundation/TKGameObject.h"
#include "foundation/TaskUtility.h"
#include "foundation/Timer.h"
#include "foundation/swScene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/device/Application.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace TesselKit;

namespace {

// Both formats cut the fraction and pad to two digits, while the leading field may grow wider.
// 3725.5 s is 1 h with 125 s left, so 01:02:05, or 62 whole minutes and 5 s. Negative, NaN and
// infinite input gives an empty string.
TEST(GeneralFunctionTest, TimeFormats) {
    struct Case {
        float seconds;
        const char* hours;
        const char* minutes;
    };
    // Near 360000 a float moves in steps of 1/32, so 359999.9f stays below the hundred-hour mark
    // and still ends in 59. The -0.5 row shows that the sign is tested before the fraction is cut,
    // as cutting first would give zero.
    const std::vector<Case> cases = {
        {3725.5f, "01:02:05", "62:05"},
        {59.5f, "00:00:59", "00:59"},
        {0, "00:00:00", "00:00"},
        {3600, "01:00:00", "60:00"},
        {359999.9f, "99:59:59", "5999:59"},
        {360000, "100:00:00", "6000:00"},
        {-1, "", ""},
        {-0.5f, "", ""},
        {std::numeric_limits<float>::quiet_NaN(), "", ""},
        {std::numeric_limits<float>::infinity(), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(GeneralFunction::ConvertSecondsToHourFormat(c.seconds), c.hours);
        EXPECT_EQ(GeneralFunction::ConvertSecondsToMinuteFormat(c.seconds), c.minutes);
    }
}

TEST(GeneralFunctionTest, IsNullOrEmpty) {
    std::vector<int> none, some{1};
    // The type is spelled out because it can't be deduced from a bare nullptr.
    EXPECT_TRUE(GeneralFunction::IsNullOrEmpty<std::vector<int>>(nullptr));
    EXPECT_TRUE(GeneralFunction::IsNullOrEmpty(&none));
    EXPECT_FALSE(GeneralFunction::IsNullOrEmpty(&some));
}

TEST(StringUtilityTest, FirstLetterToUpperCase) {
    EXPECT_EQ(StringUtility::FirstLetterToUpperCase("image"), "Image");
    EXPECT_EQ(StringUtility::FirstLetterToUpperCase("video file"), "Video file");
    EXPECT_EQ(StringUtility::FirstLetterToUpperCase("Done"), "Done");
    EXPECT_EQ(StringUtility::FirstLetterToUpperCase("1st"), "1st");
    // These first letters take two bytes in UTF-8, so changing the case of a single byte would not
    // be enough.
    EXPECT_EQ(StringUtility::FirstLetterToUpperCase("élan"), "Élan");
    EXPECT_EQ(StringUtility::FirstLetterToUpperCase("ящик"), "Ящик");
    // The literal is split because a, b and c are hex digits and would otherwise be read as part
    // of the \x escape. The byte 0xff never occurs in valid UTF-8.
    EXPECT_EQ(StringUtility::FirstLetterToUpperCase("\xff" "abc"), "\xff" "abc") << "bytes that are no UTF-8 stay";
    // A try block instead of EXPECT_THROW, so that the message can be compared as well.
    try {
        StringUtility::FirstLetterToUpperCase("");
        FAIL() << "an empty string is an error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "There is no first letter");
    }
}

TEST(DateTimeUtilityTest, PatternsOfTheFileNames) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    // tm_mon counts from zero, so 2 is March, just as tm_year counts from 1900.
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 9;
    EXPECT_EQ(DateTimeUtility::Format(t, 42, "yyyyMMddHHmmss"), "20240305140709");
    EXPECT_EQ(DateTimeUtility::Format(t, 42, "yyyy-MM-dd-HHmmss"), "2024-03-05-140709");
    // Single letters drop the leading zero, and h with tt uses the twelve-hour clock: hour 14
    // becomes 2 PM.
    EXPECT_EQ(DateTimeUtility::Format(t, 42, "d/M/yy h:mm tt"), "5/3/24 2:07 PM");
    // The milliseconds come from the second argument, since std::tm has no field for them; fff
    // pads 42 to 042.
    EXPECT_EQ(DateTimeUtility::Format(t, 42, "HH:mm:ss.fff"), "14:07:09.042");
    // Quoted text is copied as it is, and a backslash does the same for one character, so the last
    // h is a letter and not an hour.
    EXPECT_EQ(DateTimeUtility::Format(t, 42, "'at' HH\\h"), "at 14h");
    // Midnight is the edge of the twelve-hour clock: hour 0 reads as 12 AM under hh but as 00
    // under HH.
    t.tm_hour = 0;
    EXPECT_EQ(DateTimeUtility::Format(t, 0, "hh tt HH"), "12 AM 00");
}

TEST(DateTimeUtilityTest, NowIsLocalTime) {
    const std::string stamp = DateTimeUtility::GetDateTimeAsString("yyyyMMddHHmmss");
    ASSERT_EQ(stamp.size(), 14u);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // Only the year is compared, because the two clock reads happen at different moments and their
    // seconds may differ.
    EXPECT_EQ(stamp.substr(0, 4), std::to_string(local.tm_year + 1900));
}

class UtilitySceneTest : public foundation_test::SceneTest {};

TEST_F(UtilitySceneTest, SetParametersFillsShowsAndHides) {
    std::vector<platform::SceneObject*> receivers;
    for (int i = 0; i < 5; ++i) receivers.push_back(platform::SceneObject::Create("item" + std::to_string(i)));
    // One receiver is hidden beforehand, so the call also meets a surplus item that is already in
    // the wanted state.
    receivers[4]->SetActive(false);
    std::vector<std::string> filled;
    const std::vector<std::string> data = {"a", "b", "c"};
    // Three data items meet five receivers: 0 to 2 are filled and shown, 3 and 4 are hidden
    // without a callback. The result is the same list by reference, not a copy.
    auto& out = CollectionUtility::SetParameters(
        receivers, data, [&](int i, const std::string& d) { filled.push_back(std::to_string(i) + d); });
    EXPECT_EQ(&out, &receivers);
    EXPECT_EQ(filled, (std::vector<std::string>{"0a", "1b", "2c"}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(receivers[i]->activeSelf(), i < 3) << i;

    // With no data the whole list is hidden, and the empty std::function must not be called, as
    // that would throw.
    CollectionUtility::SetParameters(receivers, std::vector<std::string>{}, std::function<void(int, const std::string&)>());
    for (auto* r : receivers) EXPECT_FALSE(r->activeSelf());

    // Elements may be components held as Refs; a vanished one is skipped.
    std::vector<platform::Ref<TKGameObject>> refs;
    for (int i = 0; i < 3; ++i) refs.push_back(platform::SceneObject::Create("tk")->AddComponent<TKGameObject>());
    platform::Destroy(&refs[1]->gameObject());
    // The destroyed object is gone once a frame has run; from then on the Ref tests as false.
    engine.Frame();
    ASSERT_FALSE(refs[1]);
    // One item for three slots and no callback: slot 0 is shown, the vanished slot 1 is passed
    // over, and slot 2 is still reached and hidden.
    CollectionUtility::SetParameters(refs, std::vector<int>{7});
    EXPECT_TRUE(refs[0]->gameObject().activeSelf());
    EXPECT_FALSE(refs[2]->gameObject().activeSelf());
    CollectionUtility::SetActive(refs, 9, true);  // outside the list: nothing
}

TEST_F(UtilitySceneTest, TimerCallsBackAfterItsDuration) {
    auto* host = platform::SceneObject::Create("host")->AddComponent<TKGameObject>();
    // Starts at -1, so a callback that never ran can't be mistaken for one on frame 0.
    std::int64_t calledAt = -1;
    host->StartRoutine(Timer::SetTimer(0.5f, [&] { calledAt = platform::Time::frameCount(); }));
    // Runs ten frames past the expected one. The recorded frame number decides, so a callback that
    // is early or late fails alike.
    engine.RunFrames(40);
    EXPECT_EQ(calledAt, 30) << "half a second at 60 frames a second";
    host->StartRoutine(Timer::SetTimer(0, nullptr));  // no callback: nothing to call
    engine.Frame();
}

TEST_F(UtilitySceneTest, PointerOverUiObject) {
    auto* canvas = platform::CreateUiObject("Canvas")->AddComponent<platform::Canvas>();
    auto* panel = platform::CreateUiObject("Panel", &canvas->transform());
    auto* rt = static_cast<platform::RectTransform*>(&panel->transform());
    rt->SetAnchoredPosition({0, 0});
    rt->SetSizeDelta({200, 100});
    auto* image = panel->AddComponent<platform::Image>();
    const platform::Vector2 centre(640, 360);
    struct Case {
        platform::Vector2 mouse;
        bool raycastTarget;
        bool over;
    };
    // The third case returns the mouse to the panel with raycastTarget off, so the different
    // result can come from that flag alone.
    for (const Case& c : std::vector<Case>{{centre, true, true}, {{10, 10}, true, false}, {centre, false, false}}) {
        image->raycastTarget = c.raycastTarget;
        engine.input().QueueMouseMove(c.mouse);
        // The queued move is handled during a frame; checking before it would test the previous
        // position.
        engine.Frame();
        EXPECT_EQ(GeneralFunction::IsPointerOverUIObject(), c.over) << c.mouse.x << " " << c.raycastTarget;
        EXPECT_EQ(GeneralFunction::IsPointerOverAnotherObject(), c.over);
    }
}

// Delayed calls wait by a clock the test moves: no sleeping, no wall-clock timing.
class DelayedCallTest : public foundation_test::SceneTest {
protected:
    // The clock reads a member of this fixture, so due times are counted from 100: a delay of 0.5
    // is due at 100.5.
    DelayedCallTest() { TaskUtility::SetClock([this] { return now.load(); }); }
    ~DelayedCallTest() override {
        // Shutdown comes first because it joins the worker, which may still be calling the clock.
        // After that the lambda holding this can be dropped before the fixture is gone.
        TaskUtility::Shutdown();
        TaskUtility::SetClock(nullptr);
    }
    void MoveTo(double seconds) {
        // The new time is stored before the utility is told, so a worker that looks again finds
        // the moved clock.
        now = seconds;
        TaskUtility::ClockMoved();
    }
    static bool Ready(const std::shared_future<void>& f) {
        // A wait of zero seconds asks for the state without blocking.
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    // Atomic because the worker reads it while the test thread writes it.
    std::atomic<double> now{100};
};

TEST_F(DelayedCallTest, RunsOnAWorkerWhenDueAndReportsErrors) {
    std::atomic<bool> called{false};
    std::thread::id ranOn;
    auto done = TaskUtility::DelayedCall(0.5f, [&] {
        ranOn = std::this_thread::get_id();
        called = true;
    });
    auto early = TaskUtility::DelayedCall(0.25f, [] {});
    // At 100.4 the call due at 100.25 may run, but the one due at 100.5 may not.
    MoveTo(100.4);
    early.get();  // the worker has looked at the clock after the move
    EXPECT_FALSE(called) << "ran before it was due";
    EXPECT_FALSE(Ready(done));
    MoveTo(100.5);
    // Waiting on the future also makes the worker's write to ranOn visible here, so that plain
    // variable needs no lock.
    done.get();
    EXPECT_TRUE(called);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_EQ(log->Texts(), (std::vector<std::string>{"Task successfully run", "DelayedCall Done",
                                                      "Task successfully run", "DelayedCall Done"}));

    log->Clear();
    // The exception is kept in the future and thrown again by get(). The log stays empty, so the
    // success lines are not written for a callback that fails.
    auto failed = TaskUtility::DelayedCall(0, [] { throw std::runtime_error("callback broke"); });
    EXPECT_THROW(failed.get(), std::runtime_error);
    EXPECT_TRUE(log->Texts().empty());

    bool slept = false;
    // A negative duration counts as no wait, and the callback has run by the time the call
    // returns, which is why a plain bool is enough.
    TaskUtility::ThreadSleep(-3, [&] { slept = true; });
    EXPECT_TRUE(slept);
}

TEST_F(DelayedCallTest, RunByDueTimeThenInTheOrderMade) {
    std::mutex mutex;
    std::vector<std::string> order;
    const auto record = [&](std::string name) {
        // The name is captured by value because the parameter is gone when the outer lambda
        // returns; the mutex and the list outlive the calls and are taken by reference.
        return [&, name] {
            std::lock_guard lock(mutex);
            order.push_back(name);
        };
    };
    // The delays are mixed up so that due order differs from creation order. b2 and d2 are both
    // due at 102, which leaves the order made to decide. Negative and NaN delays are due at once.
    const struct {
        const char* name;
        float delay;
    } calls[] = {{"c3", 3}, {"a1", 1}, {"b2", 2}, {"d2", 2}, {"now", -1}, {"nan", NAN}, {"day", INFINITY}};
    std::vector<std::shared_future<void>> futures;
    for (const auto& c : calls) futures.push_back(TaskUtility::DelayedCall(c.delay, record(c.name)));
    // These two are finished before the clock moves, which fixes their place at the front of the
    // list.
    futures[4].get();
    futures[5].get();
    // One jump makes four calls due together, so their order has to come from the due times and
    // not from when the clock reached them.
    MoveTo(103);
    for (int i = 0; i < 4; ++i) futures[i].get();
    EXPECT_FALSE(Ready(futures[6])) << "an endless delay waits a day";
    MoveTo(100 + 86400);
    futures[6].get();
    // All seven futures have completed, so the list can be read without the mutex.
    EXPECT_EQ(order, (std::vector<std::string>{"now", "nan", "a1", "b2", "d2", "c3", "day"}));
}

// Shutdown drops what still waits and joins the worker: nothing of ours outlives the engine.
TEST_F(DelayedCallTest, ClosingTheEngineCancelsWaitingCallsAndJoinsTheWorker) {
    std::atomic<bool> called{false};
    std::shared_future<void> waiting;
    {
        // A second engine inside the block: its destruction at the closing brace is what shuts the
        // utility down, with a call still waiting that is due at 160.
        platform::Engine inner{platform::Engine::Options{1.f / 60.f}};
        waiting = TaskUtility::DelayedCall(60, [&] { called = true; });
        EXPECT_TRUE(TaskUtility::HasWorker());
        EXPECT_EQ(TaskUtility::PendingCalls(), 1u);
    }
    EXPECT_FALSE(TaskUtility::HasWorker());
    EXPECT_EQ(TaskUtility::PendingCalls(), 0u);
    // A cancelled call still completes its future, with an exception, so that nobody waiting on it
    // hangs.
    ASSERT_TRUE(Ready(waiting));
    try {
        waiting.get();
        ADD_FAILURE() << "a cancelled call completed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "DelayedCall cancelled: the app is closing");
    }
    // 1000 is far past the due time of 160, so a call that had merely been kept back would run
    // now.
    MoveTo(1000);
    EXPECT_FALSE(called);

    // A later call starts a new worker; an explicit shutdown waits for a call that is running.
    std::promise<void> entered, release;
    auto running = TaskUtility::DelayedCall(0, [&] {
        entered.set_value();
        release.get_future().wait();
    });
    entered.get_future().wait();
    // Shutdown gets its own thread because it waits for the running callback, which in turn waits
    // for release. Called here before set_value, it would block for ever.
    std::thread closer([] { TaskUtility::Shutdown(); });
    release.set_value();
    closer.join();
    EXPECT_TRUE(Ready(running));
    EXPECT_NO_THROW(running.get());
    EXPECT_FALSE(TaskUtility::HasWorker());
}

TEST_F(UtilitySceneTest, ScreenLoggerReportsItsSceneType) {
    using TesselKit::Analytics::GoogleAnalytics;
    using TesselKit::Analytics::SceneType;
    using TesselKit::Analytics::ScreenLogger;
    platform::SceneObject::Create("a")->AddComponent<ScreenLogger>()->type = SceneType::LIBRARY;
    // A value without a known screen name: it adds one error to the log and nothing to the list of
    // screens.
    platform::SceneObject::Create("b")->AddComponent<ScreenLogger>()->type = static_cast<SceneType>(7);
    engine.Frame();
    EXPECT_EQ(GoogleAnalytics::screens(), (std::vector<std::string>{"Library Mode"}));
    EXPECT_EQ(log->Texts(platform::LogLevel::Error).size(), 1u);
}

TEST_F(UtilitySceneTest, AppRedirectOpensOnlyAGivenAddress) {
    auto* link = platform::SceneObject::Create("link")->AddComponent<AppRedirect>();
    link->Goto();
    EXPECT_TRUE(platform::Application::openedUrls().empty());
    link->url = "https://example.org/cards";
    link->Goto();
    EXPECT_EQ(platform::Application::openedUrls(), (std::vector<std::string>{"https://example.org/cards"}));
    EXPECT_TRUE(log->Contains("Open URL https://example.org/cards"));
    // The count below stays at 1, so an address with another scheme is turned away even though the
    // field is filled.
    link->url = "file:///etc/passwd";
    link->Goto();
    EXPECT_EQ(platform::Application::openedUrls().size(), 1u) << "only web addresses are opened";
}

TEST_F(UtilitySceneTest, SwSceneLoadsOnlyOnAnArmedRelease) {
    // Starts in a different scene from the target, so that an unwanted load would show.
    engine.scenes().LoadScene("second");
    engine.Frame();
    auto* sw = platform::SceneObject::Create("sw")->AddComponent<swScene>();
    sw->SCName = "dino_ARVR_EasyAR";
    sw->OnPress();
    sw->OnDragOff();
    sw->OnPress();  // dragged back on: the engine sends no new press
    sw->OnDragOff();
    // The last event before this release was a drag off, which clears the press, so nothing is
    // loaded.
    sw->OnRelease();
    engine.Frame();
    EXPECT_EQ(ActiveScene(), "second");
    sw->OnRelease();  // a release without a press
    engine.Frame();
    EXPECT_EQ(ActiveScene(), "second");
    sw->OnPress();
    EXPECT_TRUE(sw->prsd);
    sw->OnRelease();
    // The release uses up the press, so another one would need a new press first.
    EXPECT_FALSE(sw->prsd);
    engine.Frame();
    EXPECT_EQ(ActiveScene(), "dino_ARVR_EasyAR");
}

TEST_F(UtilitySceneTest, TKGameObjectShowsOnlyOnADifferentState) {
    auto* obj = platform::SceneObject::Create("tk");
    auto* tk = obj->AddComponent<TKGameObject>();
    // SetActive compares its argument with this remembered flag, not with the object's real state.
    // Asking for true is therefore no change, while asking for false hides the object.
    tk->isActive = true;
    tk->SetActive(true);
    EXPECT_TRUE(obj->activeSelf());
    tk->SetActive(false);
    EXPECT_FALSE(obj->activeSelf());
    EXPECT_TRUE(tk->IsActive()) << "the base never changes the remembered state";
    tk->Toggle();  // not isActive = false, which differs from true
    EXPECT_FALSE(obj->activeSelf());
}

TEST_F(UtilitySceneTest, DeleteAllPprefsClearsTheStoreWhenItStarts) {
    platform::Prefs::SetString("lang", "jpn");
    platform::Prefs::SetInt("cv", 3);
    // The keys are cleared when the component first runs, not when it is added, so they survive
    // until the next frame.
    platform::SceneObject::Create("debug")->AddComponent<DeleteAllPprefs>();
    EXPECT_TRUE(platform::Prefs::HasKey("lang")) << "nothing before it first runs";
    engine.Frame();
    EXPECT_FALSE(platform::Prefs::HasKey("lang"));
    EXPECT_FALSE(platform::Prefs::HasKey("cv"));
    EXPECT_EQ(log->Texts(platform::LogLevel::Warning), (std::vector<std::string>{"deleted"}));
}

}  // namespace
