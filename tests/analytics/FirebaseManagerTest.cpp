/*
 * Follows a manager from its dependency check through the ready state to its replacement or
 * destruction, and checks which reports get through at each stage. The tests steer it through the
 * in-memory service, which can hold its checks back, complete them on request or fail a report.
 * Results are read from the log, the service's lists and the status label. Since a check may
 * finish on another thread, waits run frames until a condition holds instead of counting on a
 * fixed number.
 */
#include <thread>

#include "analytics/AnalyticsAppTest.h"
#include "platform/analytics/QueuedAnalytics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace platform;
using analytics_app_test::AppTest;
using analytics_app_test::FramesUntil;
using TesselKit::Analytics::FirebaseManager;
namespace fs = std::filesystem;

namespace {

using FirebaseManagerTest = AppTest;

TEST_F(FirebaseManagerTest, StartsTheServicesAndWritesTheStatusLinesOfSuccessAndToken) {
    auto* label = CreateUiObject("Status")->AddComponent<Text>();
    auto* manager = AddManager();
    manager->SetUITextStatus(label);
    EXPECT_EQ(FirebaseManager::instance.get(), manager);
    EXPECT_FALSE(manager->FirebaseInitialized());
    EXPECT_EQ(service->checksStarted(), 0) << "the check starts when the manager first runs";

    // The token line is the later of the two status lines, so waiting for it lets the exact list
    // below be compared.
    ASSERT_TRUE(FramesUntil(engine, [&] { return log->Contains("Received Registration Token: "); }));
    EXPECT_EQ(service->checksStarted(), 1);
    EXPECT_TRUE(manager->FirebaseInitialized());
    EXPECT_EQ(log->Texts(), (std::vector<std::string>{"Firebase status : Success", "Received Registration Token: "}));
    EXPECT_EQ(label->text, "Received Registration Token: ");
    ASSERT_NE(manager->app(), nullptr);
    EXPECT_EQ(manager->app()->name, "default");
    EXPECT_EQ(service->collectionEnabled, true);
    EXPECT_EQ(service->sessionTimeout, std::chrono::minutes(30));
    EXPECT_TRUE(Messaging::Instance().autoRegistration());

    // The token was made and kept, and stays out of the log.
    const std::string token = platform::testing::ReadText(Messaging::TokenFile());
    ASSERT_EQ(token.size(), 65u);
    // Searches for the first 64 of the file's 65 characters; with the last one included, a log
    // line holding the token without it would go unnoticed.
    for (const auto& line : log->Texts()) EXPECT_EQ(line.find(token.substr(0, 64)), std::string::npos);

    manager->Init();  // already initialised: nothing more
    // Gives a second check, had Init asked for one, some frames in which to start.
    engine.RunFrames(5);
    EXPECT_EQ(service->checksStarted(), 1);
}

TEST_F(FirebaseManagerTest, AFailedDependencyCheckWritesItsResultAndEveryReportIsDropped) {
    // The backend and the override must be in place before the first frame, when the manager
    // starts its check. The fixture's destructor resets both.
    Analytics::SetBackend(std::make_shared<QueuedAnalytics>());
    Settings::SetOverride("analytics.dependencyCheck", "Missing");
    auto* manager = AddManager();
    ASSERT_TRUE(FramesUntil(engine, [&] { return !log->Texts().empty(); }));
    // 120 frames are two seconds of engine time at the fixture's step of 1/60, enough for a late
    // success or token line to show up.
    engine.RunFrames(120);
    EXPECT_EQ(log->Texts(), std::vector<std::string>{"Could not resolve all Firebase dependencies: Missing"});
    EXPECT_FALSE(manager->FirebaseInitialized());
    EXPECT_EQ(manager->app(), nullptr);

    Module().SelectMenuGetSupport();
    Module().SelectedScreenARCardMode();
    Module().AnalyticsSelectObjectLibraryMode("Tyrannosaurus Rex");
    EXPECT_EQ(log->Texts().size(), 1u);
    EXPECT_FALSE(fs::exists(Folders::StateDir() / "analytics.jsonl"));
}

TEST_F(FirebaseManagerTest, AReportBeforeTheServicesAreReadyIsDroppedNotQueued) {
    // Keeps the manager between started and ready for as long as the test needs, with no race
    // against the check's thread.
    service->HoldChecks();
    auto* manager = AddManager();
    engine.Frame();
    ASSERT_EQ(service->checksWaiting(), 1);
    Module().AnalyticsSelectObjectLibraryMode("Tyrannosaurus Rex");
    Module().SelectedScreenARCardMode();
    Module().SelectMenuGetSupport();
    EXPECT_TRUE(service->events.empty());
    EXPECT_TRUE(service->screens.empty());
    EXPECT_TRUE(log->Texts().empty());

    // The answer comes from another thread; the main thread picks it up with the next frame.
    std::thread([&] { service->CompleteChecks(DependencyStatus::Available); }).join();
    // The join above means the answer has already been given, so this false is not a matter of
    // timing.
    EXPECT_FALSE(manager->FirebaseInitialized());
    engine.Frame();
    EXPECT_TRUE(manager->FirebaseInitialized());
    EXPECT_TRUE(service->events.empty()) << "nothing was kept from before";
    Module().AnalyticsSelectObjectLibraryMode("Tyrannosaurus Rex");
    EXPECT_EQ(service->events.size(), 1u);
}

TEST_F(FirebaseManagerTest, AThrowingServiceIsCaughtWithTheWarningLine) {
    ReadyManager();
    service->reportFailure = "the service is gone";
    Module().AnalyticsSelectObjectARCardMode("Stegosaurus");
    Module().SelectedScreenHoloMode();
    Module().SelectMenuRecord();
    // One warning for each of the three kinds of report: selection, screen and menu.
    EXPECT_EQ(log->Texts(LogLevel::Warning), std::vector<std::string>(3, "exception analytic: the service is gone"));
    EXPECT_TRUE(log->Texts(LogLevel::Info).empty()) << "no report line for a failed report";

    // A value the service refuses is a failure of the same kind.
    service->reportFailure.reset();
    log->Clear();
    // 101 characters is one more than the limit named in the warning.
    Module().AnalyticsSelectObjectLibraryMode(std::string(101, 'x'));
    EXPECT_EQ(log->Texts(), std::vector<std::string>{
                                "exception analytic: the value of parameter library is longer than 100 characters"});
    EXPECT_TRUE(service->events.empty());
}

TEST_F(FirebaseManagerTest, APushMessageWritesTheStatusLineWithItsSender) {
    auto* label = CreateUiObject("Status")->AddComponent<Text>();
    ReadyManager()->SetUITextStatus(label);
    ASSERT_TRUE(Messaging::Post({"studio", "m-7", {{"title", "New cards"}}}));
    ASSERT_TRUE(FramesUntil(engine, [&] { return log->Contains("Received a new message from: studio"); }, 120));
    EXPECT_EQ(label->text, "Received a new message from: studio");
    // Two more seconds of engine time, in which a repeated delivery would add a second line.
    engine.RunFrames(120);
    EXPECT_EQ(log->Texts(), std::vector<std::string>{"Received a new message from: studio"}) << "delivered once";
}

TEST_F(FirebaseManagerTest, ALaterManagerStartsUninitialisedAndChecksAgain) {
    auto* first = ReadyManager();
    // The new manager becomes the instance at once, before any frame, so reports are dropped until
    // its own check completes, although the first manager is still ready.
    auto* second = AddManager();
    EXPECT_EQ(FirebaseManager::instance.get(), second);
    EXPECT_TRUE(first->FirebaseInitialized());
    EXPECT_FALSE(second->FirebaseInitialized());
    Module().SelectMenuCapture();
    EXPECT_TRUE(service->screens.empty()) << "reports go through the newest manager";

    ASSERT_TRUE(FramesUntil(engine, [&] { return second->FirebaseInitialized(); }));
    // One check for each manager: readiness is not shared between them.
    EXPECT_EQ(service->checksStarted(), 2);
    Module().SelectMenuCapture();
    EXPECT_EQ(service->screens.size(), 1u);
}

TEST_F(FirebaseManagerTest, WithoutAManagerReportsAreDropped) {
    // Module() has to return a usable module even before any manager exists.
    Module().SelectMenuCapture();
    auto* manager = ReadyManager();
    Destroy(&manager->gameObject());
    engine.Frame();
    EXPECT_EQ(FirebaseManager::instance.get(), nullptr);
    Module().SelectMenuCapture();
    Module().AnalyticsSelectObjectARCardMode("Stegosaurus");
    // ReadyManager clears the log but not these lists, so they also cover the call made before
    // there was a manager.
    EXPECT_TRUE(service->screens.empty());
    EXPECT_TRUE(service->events.empty());
    EXPECT_TRUE(log->Texts().empty());
}

}  // namespace
