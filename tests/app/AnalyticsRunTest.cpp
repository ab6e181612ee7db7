/*
 * Runs the real executable as a child process and judges its analytics by what it leaves behind:
 * exit status, captured output, JSON-lines log and queue file. All of these lie in or come through
 * one temporary folder per test, so a second Run in the same test continues from the state the
 * first one left. The upload test relies on that: its first run fills the queue with nobody
 * listening, and its second finds Collector, an HTTP server inside the test process, on the same
 * port.
 */
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/folders/TestFolders.h"
#include "platform/net/TestServer.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::testing::ReadText;
using platform::testing::TempDir;
using platform::testing::WriteText;

struct Result {
    int status = -1;
    std::string out, err;
};

std::vector<json> JsonLines(const fs::path& file) {
    std::vector<json> out;
    std::istringstream in(ReadText(file));
    // Blank lines are skipped because json::parse throws on empty text.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(json::parse(line));
    return out;
}

// The parameters are compared as one whole object, so an event with an extra or a missing
// parameter does not count.
bool IsCardScreen(const json& e) {
    return e["name"] == "screen_view" && e["params"] == json{{"screen_name", "screen_view"}, {"screen_class", "cardsc"}};
}

// Runs of the real executable with their own XDG folders; the analytics of a whole run.
class AnalyticsRunTest : public ::testing::Test {
protected:
    Result Run(const std::string& args) {
        const std::string env = "XDG_CONFIG_HOME=" + (tmp / "config").string() + " XDG_DATA_HOME=" +
                                (tmp / "data").string() + " XDG_STATE_HOME=" + (tmp / "state").string() +
                                " XDG_CACHE_HOME=" + (tmp / "cache").string() + " no_proxy=127.0.0.1 ";
        // Each run overwrites the out and err files, which is why Run reads them into the Result
        // before it returns.
        const std::string cmd = env + KESTREL_EXE + std::string(" ") + args + " >" + (tmp / "out").string() + " 2>" +
                                (tmp / "err").string() + " </dev/null";
        const int raw = std::system(cmd.c_str());
        Result r;
        // std::system returns a wait status and not the exit code: on Linux an exit with 1 comes
        // back as 256. Anything but a normal exit becomes -1, which the tests' checks for 0
        // reject.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = ReadText(tmp / "out");
        r.err = ReadText(tmp / "err");
        return r;
    }
    // Long enough for the start-up (logos, permissions, the loading sequence) to reach the card scene.
    static constexpr const char* kRun = "--headless --frames 2400 ";

    fs::path Queue() const { return tmp / "state" / "kestrel" / "analytics.jsonl"; }
    // A missing queue file counts as an empty queue.
    std::vector<json> Queued() const { return fs::exists(Queue()) ? JsonLines(Queue()) : std::vector<json>{}; }

    TempDir tmp;
};

// Gives the frame of the first line whose whole text matches, or -1 when there is none, so a check
// for a frame above 0 also fails on a missing line.
int FrameOf(const std::vector<json>& log, const std::string& text) {
    for (const auto& l : log)
        if (l["text"] == text) return l["frame"].get<int>();
    return -1;
}

TEST_F(AnalyticsRunTest, AHeadlessRunReportsTheArSceneAndReceivesItsPushMessages) {
    // A first start empties the persistent data folder, so the message comes once the run is going.
    const fs::path inbox = tmp / "state" / "kestrel" / "inbox";
    const fs::path script = tmp / "script.json";
    // The waits add up to 120 + 2280 = 2400 frames, the same length as kRun, which is enough to
    // reach the card scene.
    WriteText(script, R"([{"wait_frames": 120},
                          {"push_message": {"from": "studio", "data": {"title": "New cards"}}},
                          {"wait_frames": 2280}])");
    const fs::path logFile = tmp / "log.jsonl";
    Result r = Run("--headless --script " + script.string() + " --log-json " + logFile.string());
    ASSERT_EQ(r.status, 0) << r.err;

    std::vector<json> cards;
    for (const auto& e : Queued())
        if (IsCardScreen(e)) cards.push_back(e);
    ASSERT_EQ(cards.size(), 1u) << ReadText(Queue());

    const std::vector<json> log = JsonLines(logFile);
    const int success = FrameOf(log, "Firebase status : Success");
    const int token = FrameOf(log, "Received Registration Token: ");
    const int message = FrameOf(log, "Received a new message from: studio");
    const int arScene = FrameOf(log, "Scene loading");
    const int screen = FrameOf(log, "SelectedScreen - cardsc");
    EXPECT_GT(success, 0);
    EXPECT_GT(token, success);
    EXPECT_GT(message, success);
    EXPECT_GT(screen, arScene) << "reported when the card scene starts";
    // The script pushes the message after 120 frames, so delivery is accepted from frame 120 up to
    // 182.
    EXPECT_GE(message, 120);
    EXPECT_LE(message, 120 + 62) << "the inbox is read once a second";
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(inbox)) left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << "removed after delivery";

    // The token is kept owner-only and never shown.
    const fs::path tokenFile = tmp / "state" / "kestrel" / "messaging-token";
    // Takes the first 64 characters only, so that anything after them in the file, such as a line
    // end, cannot keep the searches below from finding a leaked token.
    const std::string tokenText = ReadText(tokenFile).substr(0, 64);
    ASSERT_EQ(tokenText.size(), 64u);
    struct stat st {};
    ASSERT_EQ(::stat(tokenFile.c_str(), &st), 0);
    // The mask drops the file-type bits of st_mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(r.out.find(tokenText), std::string::npos);
    EXPECT_EQ(ReadText(logFile).find(tokenText), std::string::npos);
}

TEST_F(AnalyticsRunTest, AMessageWaitingBeforeTheVeryFirstStartIsDelivered) {
    const fs::path inbox = tmp / "state" / "kestrel" / "inbox";
    // Written before anything has run in this test's folders, so the start-up itself has to leave
    // the waiting message in place.
    WriteText(inbox / "early.json", R"({"from": "early-bird", "data": {"title": "Hello"}})");
    const fs::path logFile = tmp / "log.jsonl";
    Result r = Run("--headless --frames 400 --render none --log-json " + logFile.string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(FrameOf(JsonLines(logFile), "Received a new message from: early-bird"), 0) << ReadText(logFile);
    EXPECT_FALSE(fs::exists(inbox / "early.json")) << "removed after delivery";
}

TEST_F(AnalyticsRunTest, AFailedDependencyCheckLeavesTheAppWorkingWithoutAnalytics) {
    const fs::path dump = tmp / "dump.json";
    Result r = Run(kRun + std::string("--set analytics.dependencyCheck=Missing --dump-scene ") + dump.string());
    ASSERT_EQ(r.status, 0) << r.err;
    // The line end is part of the search, so nothing may follow the status on its line.
    EXPECT_NE(r.out.find("Could not resolve all Firebase dependencies: Missing\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("SelectedScreen"), std::string::npos);
    EXPECT_EQ(r.out.find("Received Registration Token"), std::string::npos);
    EXPECT_TRUE(Queued().empty());
    // The dump proves that the run still got as far as the card scene; the absent report is
    // therefore not due to a start-up that stalled.
    const json scenes = json::parse(ReadText(dump))["scenes"];
    bool arScene = false;
    for (const auto& s : scenes) arScene = arScene || s["name"] == "dino_ARVR_EasyAR";
    EXPECT_TRUE(arScene);
}

// Records the ids of the events it is sent.
class Collector {
public:
    explicit Collector(int port) {
        server_.Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
            // A body that does not parse is discarded and adds no events, yet it gets the same
            // reply.
            const json body = json::parse(req.body, nullptr, false);
            // The handler runs on the server's threads while the test thread may call events(), so
            // both take this lock.
            std::lock_guard lock(mutex_);
            if (body.is_object() && body["events"].is_array())
                for (const auto& e : body["events"]) events_.push_back(e);
            res.set_content("{}", "application/json");
        });
        server_.set_keep_alive_max_count(1);  // so that stop() does not wait for an idle connection
        // Binding is done here and only the listening on the thread, so bound() is settled once
        // the constructor returns.
        bound_ = server_.bind_to_port("127.0.0.1", port);
        if (bound_) thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~Collector() {
        // Stopping comes first because it makes listen_after_bind return; joining before that
        // would wait forever. After a failed bind there is no thread to join.
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    bool bound() const { return bound_; }
    // Returns a copy made under the lock, which the caller can keep after the collector is gone.
    std::vector<json> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    bool bound_ = false;
    mutable std::mutex mutex_;
    std::vector<json> events_;
};

std::set<std::string> Ids(const std::vector<json>& events) {
    std::set<std::string> ids;
    for (const auto& e : events) ids.insert(e["id"].get<std::string>());
    return ids;
}

TEST_F(AnalyticsRunTest, EventsStayQueuedWhileTheCollectorIsDownAndArriveWhenItIsBack) {
    // Both runs use this port through the same arguments; the test puts a listener on it only for
    // the second.
    const int port = platform::testing::UnusedPort();
    const std::string args = kRun + std::string("--set analytics.collectorUrl=http://127.0.0.1:") + std::to_string(port) +
                             "/collect --set analytics.uploadInterval=0 --set analytics.retryInterval=0.5";
    Result down = Run(args);
    ASSERT_EQ(down.status, 0) << down.err;
    const std::vector<json> waiting = Queued();
    ASSERT_FALSE(waiting.empty());
    EXPECT_TRUE(IsCardScreen(waiting.back()));
    EXPECT_NE(down.err.find("Analytics upload failed ("), std::string::npos) << down.err;

    std::vector<json> arrived;
    {
        Collector collector(port);
        ASSERT_TRUE(collector.bound());
        Result back = Run(args);
        ASSERT_EQ(back.status, 0) << back.err;
        arrived = collector.events();
    }
    const std::set<std::string> received = Ids(arrived);
    for (const std::string& id : Ids(waiting)) EXPECT_TRUE(received.count(id)) << id << " of the first run arrived";
    // Nothing of either run is lost: what has not arrived yet is still queued.
    std::vector<json> all = arrived;
    // An event must be in one place only, arrived or queued, so an id found in both fails here.
    for (const json& e : Queued()) {
        EXPECT_FALSE(received.count(e["id"].get<std::string>())) << e << " arrived and is still queued";
        all.push_back(e);
    }
    // Collects ids and not events, so a card report delivered twice still counts once and two runs
    // give exactly 2.
    std::set<std::string> cardScreens;
    for (const json& e : all)
        if (IsCardScreen(e)) cardScreens.insert(e["id"].get<std::string>());
    EXPECT_EQ(cardScreens.size(), 2u) << "one screen report of each run";
}

}  // namespace
