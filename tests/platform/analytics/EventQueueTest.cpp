/*
 * Tests for a queue that keeps one JSON event per line in a file, covering appending, peeking from
 * the front, removing by id and lines that hold no event. A test works on a file in its own
 * temporary folder and compares what Peek, Remove and Append report with the bytes, mode and
 * neighbours of that file. The last test lets two writer threads append while the main thread
 * peeks and removes, then accounts for the ids by adding those delivered to those still queued.
 */
#include <sys/stat.h>

#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "platform/analytics/EventQueue.h"
#include "platform/analytics/AnalyticsTestSupport.h"

using namespace platform;
using analytics_test::Lines;
using nlohmann::json;
using platform::testing::ReadText;
using platform::testing::TempDir;
using platform::testing::WriteText;
namespace fs = std::filesystem;

namespace {

// Carries a non-empty id, a time, a name and a params object. The bad lines used further down
// break exactly these: one lacks time and params, one has an empty id, one has a list as params.
json Event(const std::string& id, const std::string& name = "select_item") {
    return {{"id", id}, {"time", "2024-05-01T09:30:00.250Z"}, {"session", 1}, {"name", name}, {"params", json::object()}};
}

// An event without an id shows up as "?", so a comparison fails with a readable list instead of an
// exception from get.
std::vector<std::string> Ids(const std::vector<json>& events) {
    std::vector<std::string> ids;
    for (const auto& e : events) ids.push_back(e.is_object() && e.contains("id") ? e["id"].get<std::string>() : "?");
    return ids;
}

// Append's second argument limits the size of the file in bytes. The 300 small events of the
// largest test stay far below this one, so only the test of a full queue meets the limit.
constexpr std::uintmax_t kRoomy = 1 << 20;

class EventQueueTest : public ::testing::Test {
protected:
    TempDir tmp;
    // Must be declared after tmp: members are initialised in order of declaration, and the path is
    // built from tmp.
    EventQueue queue{tmp / "analytics.jsonl"};
};

TEST_F(EventQueueTest, AppendsInOrderOwnerOnlyAndRemovesOnlyTheGivenIds) {
    for (const char* id : {"a", "b", "c", "d"}) queue.Append(Event(id), kRoomy);
    struct stat st {};
    ASSERT_EQ(::stat(queue.file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EventQueue::Batch batch = queue.Peek(3);
    EXPECT_EQ(Ids(batch.events), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(batch.malformed, 0u);

    // An id that is not in the queue is no error and is not counted: three ids are given, two
    // lines go.
    EventQueue::Removal removal = queue.Remove({"a", "c", "unknown"});
    EXPECT_TRUE(removal.ok) << removal.error;
    EXPECT_EQ(removal.removed, 2u);
    EXPECT_EQ(Ids(queue.Peek(10).events), (std::vector<std::string>{"b", "d"}));
    ASSERT_EQ(::stat(queue.file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the rewritten queue stays owner-only";
    // Nothing left behind by the rewrite.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(tmp.Path())) names.push_back(e.path().filename().string());
    // A directory iterator gives no particular order, so the names are sorted before they are
    // compared. The lock file is expected to remain.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"analytics.jsonl", "analytics.jsonl.lock"}));
}

TEST_F(EventQueueTest, AMissingQueueIsEmpty) {
    EXPECT_TRUE(queue.Peek(5).events.empty());
    EXPECT_TRUE(queue.Peek(5).error.empty());
    // Removing from a queue that has no file succeeds and, as the next check shows, does not
    // create one.
    EXPECT_TRUE(queue.Remove({"x"}).ok);
    EXPECT_FALSE(fs::exists(queue.file()));
}

TEST_F(EventQueueTest, ALineCutShortByACrashDoesNotSwallowTheNextEvent) {
    // The second line has no newline at its end. Append has to end it before writing "c";
    // otherwise both would form one unreadable line and "c" would be lost with the fragment.
    WriteText(queue.file(), Event("a").dump() + "\n" + R"({"id":"b","time":"20)");
    queue.Append(Event("c"), kRoomy);
    EventQueue::Batch batch = queue.Peek(10);
    EXPECT_EQ(Ids(batch.events), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(batch.malformed, 1u);
}

TEST_F(EventQueueTest, LinesThatAreNoEventAreMovedAsideWhenTheQueueIsRewritten) {
    // The padding alone is 10 bytes over the limit, so the whole line is too long whatever the
    // limit is.
    const std::string oversize = "{\"id\":\"big\",\"junk\":\"" + std::string(EventQueue::kMaxLineBytes + 10, 'x') + "\"}";
    const std::vector<std::string> bad = {"not json", R"({"id":"n","name":"x"})", R"([1,2])",
                                          R"({"id":"","time":"t","name":"x","params":{}})",
                                          R"({"id":"p","time":"t","name":"x","params":[]})"};
    // Blank lines and lines of spaces are neither events nor malformed: the count below is 5 bad
    // lines plus the oversize one, 6 in all.
    std::string text = Event("a").dump() + "\n\n   \n";
    for (const auto& line : bad) text += line + "\n";
    text += oversize + "\n" + Event("b").dump() + "\n";
    WriteText(queue.file(), text);

    EventQueue::Batch batch = queue.Peek(10);
    EXPECT_EQ(Ids(batch.events), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(batch.malformed, bad.size() + 1);

    // One rewrite does two jobs: it drops "a" as asked and moves the 6 malformed lines to the
    // rejected file. The blank lines vanish as well, so the queue is exactly the line of "b".
    EventQueue::Removal removal = queue.Remove({"a"});
    ASSERT_TRUE(removal.ok) << removal.error;
    EXPECT_EQ(removal.removed, 1u);
    EXPECT_EQ(removal.rejected, bad.size() + 1);
    EXPECT_EQ(ReadText(queue.file()), Event("b").dump() + "\n");
    const std::string rejected = ReadText(queue.rejectedFile());
    for (const auto& line : bad) EXPECT_NE(rejected.find(line + "\n"), std::string::npos) << line;
    EXPECT_NE(rejected.find("{\"id\":\"big\""), std::string::npos) << "the oversize line is kept, cut at the limit";
}

TEST_F(EventQueueTest, AFullQueueRefusesTheEventAndKeepsWhatItHas) {
    queue.Append(Event("a"), kRoomy);
    const std::string before = ReadText(queue.file());
    try {
        // Leaves room for 10 more bytes, less than one event line needs. Append must throw and
        // leave the file unchanged, not make room by dropping "a".
        queue.Append(Event("b"), before.size() + 10);
        FAIL() << "expected the full queue to refuse";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("event queue is full"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadText(queue.file()), before);
}

TEST_F(EventQueueTest, AQueueInAMissingFolderCannotBeWritten) {
    // Append does not create missing parent folders but throws, while Peek treats the same path as
    // an empty queue.
    EventQueue lost(tmp / "no" / "such" / "analytics.jsonl");
    EXPECT_THROW(lost.Append(Event("a"), kRoomy), std::runtime_error);
    EXPECT_TRUE(lost.Peek(1).events.empty());
}

TEST_F(EventQueueTest, WritersAndARewriteAtTheSameTimeLoseNoEvent) {
    constexpr int kPerWriter = 150;
    auto write = [this](const std::string& prefix) {
        EventQueue mine(queue.file());  // its own descriptors, as another process would have
        for (int i = 0; i < kPerWriter; ++i) mine.Append(Event(prefix + std::to_string(i)), kRoomy);
    };
    std::thread a(write, "a"), b(write, "b");
    std::set<std::string> delivered;
    // At most 40 * 7 = 280 of the 300 events can be taken here, so at least 20 remain for the
    // check of the file below.
    for (int round = 0; round < 40; ++round) {
        EventQueue::Batch batch = queue.Peek(7);
        std::set<std::string> ids;
        for (const auto& e : batch.events) ids.insert(e["id"].get<std::string>());
        // Only ids that were peeked are removed. An event appended between Peek and Remove has to
        // survive the rewrite.
        ASSERT_TRUE(queue.Remove(ids).ok);
        delivered.insert(ids.begin(), ids.end());
    }
    a.join();
    b.join();

    std::set<std::string> all = delivered;
    // Starts at -1 so that each writer's event number 0 counts as rising.
    std::vector<int> lastOf(2, -1);
    for (const std::string& id : Ids(Lines(queue.file()))) {
        EXPECT_TRUE(all.insert(id).second) << id << " is both delivered and queued";
        // What is left keeps each writer's order.
        const int n = std::stoi(id.substr(1));
        // The letter picks the writer and the rest is its counter: "b17" must come after any lower
        // "b" number still queued. Gaps are fine here, as those events were delivered.
        int& last = lastOf[id[0] == 'a' ? 0 : 1];
        EXPECT_GT(n, last) << id;
        last = n;
    }
    // 2 * 150 = 300 different ids; an event lost by a writer or by a rewrite would make the set
    // smaller.
    EXPECT_EQ(all.size(), 2u * kPerWriter);
}

}  // namespace
