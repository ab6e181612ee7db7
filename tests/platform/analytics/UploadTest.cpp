/*
 * Follows events from Analytics::LogEvent into the queue and on to an HTTP collector that runs
 * inside the test. The fixture points the settings at that server with short intervals, and the
 * tests run engine frames until a condition holds. By changing the collector's status or address,
 * or by holding back its answer, they check that events leave the queue only after the collector
 * has accepted them. The collector's handler runs outside the test's thread, so what both sides
 * touch is atomic or guarded by a mutex.
 */
#include <mutex>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/analytics/AnalyticsTestSupport.h"
#include "platform/net/TestServer.h"

using namespace platform;
using analytics_test::ServiceTest;
using nlohmann::json;
using platform::testing::FramesUntil;
using platform::testing::TestServer;
using platform::testing::UnusedPort;

namespace {

// A collector: records each batch it is sent and answers with `status`.
class Collector {
public:
    // `onRequest` runs in the server's thread after each batch was recorded.
    explicit Collector(httplib::Server& server, std::function<void()> onRequest = nullptr) {
        // The handler keeps a pointer to this collector, so the collector must neither move nor be
        // destroyed while the server still takes requests.
        server.Post("/collect", [this, onRequest](const httplib::Request& req, httplib::Response& res) {
            {
                // The lock ends with this inner block, before onRequest runs. That callback may
                // wait until the server is released, and the test has to be able to read the
                // batches meanwhile.
                std::lock_guard lock(mutex_);
                contentTypes_.push_back(req.get_header_value("Content-Type"));
                // With false as the last argument a body that is no JSON does not throw; it is
                // recorded as a discarded value, which ids() skips because it is no object.
                batches_.push_back(json::parse(req.body, nullptr, false));
            }
            res.status = status.load();
            res.set_content("{}", "application/json");
            if (onRequest) onRequest();
        });
    }
    // Returns a copy made under the lock, so a caller can walk through it while the server adds
    // more.
    std::vector<json> batches() const {
        std::lock_guard lock(mutex_);
        return batches_;
    }
    std::vector<std::string> contentTypes() const {
        std::lock_guard lock(mutex_);
        return contentTypes_;
    }
    // Ids of every event received, in order.
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const auto& b : batches())
            if (b.is_object() && b["events"].is_array())
                for (const auto& e : b["events"]) out.push_back(e["id"].get<std::string>());
        return out;
    }
    std::atomic<int> status{200};

private:
    // Mutable so that the const getters can lock it.
    mutable std::mutex mutex_;
    std::vector<json> batches_;
    std::vector<std::string> contentTypes_;
};

std::vector<std::string> IdsOf(const std::vector<json>& events) {
    std::vector<std::string> ids;
    for (const auto& e : events) ids.push_back(e["id"].get<std::string>());
    return ids;
}

class UploadTest : public ServiceTest {
protected:
    UploadTest() {
        server.Start();
        Settings::SetOverride("analytics.collectorUrl", server.Url("/collect"));
        // An interval of 0 and a retry after 0.05 s keep the waiting short, so uploads and retries
        // happen within few frames.
        Settings::SetOverride("analytics.uploadInterval", "0");
        Settings::SetOverride("analytics.retryInterval", "0.05");
    }
    // The server is stopped before the members go. They are destroyed in reverse order, so the
    // collector would otherwise disappear while the server could still call its handler.
    ~UploadTest() override { server.Stop(); }

    // "first" sets where the numbering begins: LogEvents(2, 2) logs dino2 and dino3.
    void LogEvents(int count, int first = 0) {
        for (int i = first; i < first + count; ++i) Analytics::LogEvent("select_item", "library", "dino" + std::to_string(i));
    }
    bool Delivered(std::size_t count) {
        // Both conditions are needed. The collector records a batch before it answers, so for a
        // moment the events have arrived but are still queued.
        return FramesUntil(engine, [&] { return collector.ids().size() >= count && Queued().empty(); });
    }

    TestServer server;
    // While set, the collector holds its answer until the server is released.
    std::atomic<bool> holding{false}, received{false};
    Collector collector{server.server(), [this] {
                            // Sets received before holding, so a test can wait for the moment when
                            // the request is in but unanswered.
                            if (!holding) return;
                            received = true;
                            server.Hold();
                        }};
};

TEST_F(UploadTest, QueuedEventsArriveAtTheCollectorAndLeaveTheQueue) {
    LogEvents(3);
    // Read before any frame runs, because a delivered event is no longer in the queue to compare
    // with.
    const std::vector<std::string> queued = IdsOf(Queued());
    ASSERT_TRUE(Delivered(3));
    EXPECT_EQ(collector.ids(), queued);
    EXPECT_EQ(collector.contentTypes()[0], "application/json");
    const json batch = collector.batches()[0];
    EXPECT_EQ(batch["events"][0]["name"], "select_item");
    EXPECT_EQ(batch["events"][2]["params"], (json{{"library", "dino2"}}));
    EXPECT_TRUE(log->Texts().empty());
}

TEST_F(UploadTest, EventsGoInBatchesOfTheConfiguredSizeInOrder) {
    Settings::SetOverride("analytics.batchSize", "2");
    LogEvents(5);
    const std::vector<std::string> queued = IdsOf(Queued());
    ASSERT_TRUE(Delivered(5));
    std::vector<std::size_t> sizes;
    for (const auto& b : collector.batches()) sizes.push_back(b["events"].size());
    // Five events in batches of two: the last one goes out alone and does not wait for a full
    // batch.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 2, 1}));
    EXPECT_EQ(collector.ids(), queued);
}

TEST_F(UploadTest, AFailedUploadKeepsTheEventsUntilTheCollectorTakesThem) {
    collector.status = 500;
    LogEvents(3);
    ASSERT_TRUE(FramesUntil(engine, [&] { return collector.batches().size() >= 3; })) << "tried again";
    EXPECT_EQ(Queued().size(), 3u);
    // Compared as a whole list, so the three or more failed tries must have left this single line.
    EXPECT_EQ(log->Texts(LogLevel::Warning),
              std::vector<std::string>{"Analytics upload failed (HTTP/1.1 500 Internal Server Error); 3 events stay queued"})
        << "one line for a run of failures";

    LogEvents(1, 3);  // events made meanwhile wait in the queue too
    collector.status = 404;
    const std::size_t tries = collector.batches().size();
    // Waits for two more requests, so that a 404 has been answered and another try made before the
    // queue is counted.
    ASSERT_TRUE(FramesUntil(engine, [&] { return collector.batches().size() > tries + 1; }));
    EXPECT_EQ(Queued().size(), 4u) << "a refusal is no delivery either";

    collector.status = 200;
    ASSERT_TRUE(FramesUntil(engine, [&] { return Queued().empty(); }));
    EXPECT_TRUE(log->Contains("Analytics upload: the collector takes events again"));
}

TEST_F(UploadTest, WithTheCollectorDownEventsStayQueuedAndArriveWhenItComesBack) {
    // Nothing listens on this port during the first part, so connecting fails.
    const int port = UnusedPort();
    Settings::SetOverride("analytics.collectorUrl", "http://127.0.0.1:" + std::to_string(port) + "/collect");
    LogEvents(2);
    engine.RunFrames(30);
    LogEvents(2, 2);
    engine.RunFrames(30);
    EXPECT_EQ(Queued().size(), 4u);
    ASSERT_EQ(log->Texts(LogLevel::Warning).size(), 1u);
    // Only the start is compared, because the reason in the brackets depends on how the connection
    // failed.
    EXPECT_EQ(log->Texts(LogLevel::Warning)[0].rfind("Analytics upload failed (", 0), 0u) << log->Texts(LogLevel::Warning)[0];
    EXPECT_EQ(log->Texts(LogLevel::Warning)[0].find("/collect"), std::string::npos) << "no address in the log";

    // The collector comes back on its address.
    httplib::Server back;
    back.set_keep_alive_max_count(1);  // so that stop() does not wait for an idle connection
    Collector backCollector(back);
    // Bound before the thread starts: if the port cannot be had, the test returns here with no
    // thread to join.
    ASSERT_TRUE(back.bind_to_port("127.0.0.1", port));
    std::thread serving([&] { back.listen_after_bind(); });
    const std::vector<std::string> queued = IdsOf(Queued());
    // The result is kept and checked only after stop and join. A failing ASSERT returns at once,
    // and destroying a std::thread that was not joined ends the whole program.
    const bool arrived = FramesUntil(engine, [&] { return Queued().empty(); }, std::chrono::seconds(30));
    back.stop();
    serving.join();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(backCollector.ids(), queued);
}

TEST_F(UploadTest, NothingLeavesTheMachineWithoutAnHttpAddress) {
    for (const char* address : {"", "ftp://127.0.0.1/collect", "file:///tmp/collect"}) {
        SCOPED_TRACE(address);
        // Cleared for each address, so the single error expected below belongs to this round
        // alone, however many frames run.
        log->Clear();
        Settings::SetOverride("analytics.collectorUrl", address);
        LogEvents(2);
        engine.RunFrames(60);
        if (*address) {
            EXPECT_EQ(log->Texts(LogLevel::Error).size(), 1u);
        }
    }
    EXPECT_TRUE(collector.batches().empty());
    // Three rounds of two events each; none was sent or dropped.
    EXPECT_EQ(Queued().size(), 6u);
}

TEST_F(UploadTest, NothingIsLostWhenTheAppQuitsDuringAnUpload) {
    holding = true;
    {
        // A separate engine in its own block, so that its end can be placed exactly while the
        // request is still open.
        Engine run{Engine::Options{1.f / 60.f}};
        backend->uploader().Wake();
        LogEvents(3);
        ASSERT_TRUE(FramesUntil(run, [&] { return received.load(); }));
        // The run ends while the collector has not answered.
    }
    // Cleared before the release; otherwise the resend below would be held as well.
    holding = false;
    server.Release();
    // The collector has seen the batch, but no answer was taken in, so the events still count as
    // undelivered.
    EXPECT_EQ(Queued().size(), 3u);

    // The next run (a new backend, as after a restart) sends them.
    const std::vector<std::string> queued = IdsOf(Queued());
    backend = std::make_shared<QueuedAnalytics>();
    Analytics::SetBackend(backend);
    backend->uploader().Wake();
    ASSERT_TRUE(FramesUntil(engine, [&] { return Queued().empty(); }));
    std::vector<std::string> ids = collector.ids();
    // The collector now has six ids, the same three twice. An interrupted upload is repeated in
    // full with unchanged ids, so a receiver can recognise the repeats.
    ids.erase(ids.begin(), ids.begin() + 3);  // the batch that was cut off
    EXPECT_EQ(ids, queued);
}

}  // namespace
