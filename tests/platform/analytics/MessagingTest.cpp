/*
 * Tests for push messaging, stepped frame by frame through the engine. One part follows a token
 * that is created, stored in a file and announced through TokenReceived; the other follows
 * messages from inbox files, from Post or from a script step to MessageReceived. The fixture
 * subscribes to tokens at once but to messages only when a test calls Listen, because inbox files
 * stay where they are while nobody listens. Results are read from the collected tokens and
 * messages, the folders on disk and the captured log.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <regex>

#include <gtest/gtest.h>

#include "platform/analytics/AnalyticsTestSupport.h"
#include "platform/net/TestServer.h"
#include "platform/script/ScriptRunner.h"

using namespace platform;
using analytics_test::ServiceTest;
using nlohmann::json;
using platform::testing::ReadText;
using platform::testing::WriteText;
namespace fs = std::filesystem;

namespace {

class MessagingTest : public ServiceTest {
protected:
    MessagingTest() {
        messaging.TokenReceived.AddListener(
            [this](Messaging*, const PushToken& e) { tokens.push_back(e.token); });
    }
    void Listen() {
        messaging.MessageReceived.AddListener(
            [this](Messaging*, const PushMessage& m) { messages.push_back(m); });
    }
    fs::path Inbox() const { return tmp / "state" / "kestrel" / "inbox"; }
    std::vector<std::string> Froms() const {
        std::vector<std::string> out;
        for (const auto& m : messages) out.push_back(m.from);
        return out;
    }
    static std::vector<std::string> Names(const fs::path& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error code, a folder that does not exist gives an empty list instead of an
        // exception. The sort below makes the result independent of the order on disk.
        for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    Messaging& messaging = Messaging::Instance();
    std::vector<std::string> tokens;
    std::vector<PushMessage> messages;
};

TEST_F(MessagingTest, TheTokenIsMadeOnceKeptOwnerOnlyAndNeverLogged) {
    // Without registration, frames must neither announce a token nor create its file.
    engine.RunFrames(3);
    EXPECT_TRUE(tokens.empty()) << "no token before registration is enabled";
    EXPECT_FALSE(fs::exists(Messaging::TokenFile()));

    messaging.SetAutoRegistration(true);
    engine.Frame();
    ASSERT_EQ(tokens.size(), 1u) << "announced with the next frame";
    // The token is 64 lowercase hex digits; the file holds the same text and a newline.
    EXPECT_TRUE(std::regex_match(tokens[0], std::regex("[0-9a-f]{64}")));
    EXPECT_EQ(Messaging::TokenFile(), tmp / "state" / "kestrel" / "messaging-token");
    EXPECT_EQ(ReadText(Messaging::TokenFile()), tokens[0] + "\n");
    struct stat st {};
    ASSERT_EQ(::stat(Messaging::TokenFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    engine.RunFrames(150);
    EXPECT_EQ(tokens.size(), 1u) << "once per run";

    // A later run announces the same token.
    messaging.Reset();
    // Reset has dropped the fixture's listener, so it is added again. Were the old one still
    // there, the next announcement would be recorded twice and the count below would be 3, not 2.
    messaging.TokenReceived.AddListener([this](Messaging*, const PushToken& e) { tokens.push_back(e.token); });
    messaging.SetAutoRegistration(true);
    engine.Frame();
    ASSERT_EQ(tokens.size(), 2u);
    // The same value after Reset shows that the token came from the file and was not made anew.
    EXPECT_EQ(tokens[1], tokens[0]);
    for (const auto& line : log->Texts()) EXPECT_EQ(line.find(tokens[0]), std::string::npos) << line;
}

TEST_F(MessagingTest, AStoredFileThatHoldsNoTokenIsReplaced) {
    // Both the content and the mode are wrong at the start. The replacement must hold the
    // announced token and be owner-only, so it may not take over the 0644 of the old file.
    WriteText(Messaging::TokenFile(), "not a token\n");
    ::chmod(Messaging::TokenFile().c_str(), 0644);
    messaging.SetAutoRegistration(true);
    engine.Frame();
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(ReadText(Messaging::TokenFile()), tokens[0] + "\n");
    struct stat st {};
    ASSERT_EQ(::stat(Messaging::TokenFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Replacing a stored token is reported, with exactly one warning.
    EXPECT_EQ(log->Texts(LogLevel::Warning).size(), 1u);
}

TEST_F(MessagingTest, InboxMessagesAreDeliveredOnceInNameOrderAndRemoved) {
    // Written in the order b, a, so that delivery as a, b can only come from sorting by name.
    WriteText(Inbox() / "b.json", R"({"from": "news", "data": {"kind": "update"}})");
    WriteText(Inbox() / "a.json", R"({"from": "studio", "messageId": "m-1", "data": {"title": "New cards", "n": "3"}})");
    // A name that starts with a dot or does not end in .json is passed over without a log line. A
    // sender can therefore write under such a name and rename the file once it is complete.
    WriteText(Inbox() / ".c.json", R"({"from": "being written"})");
    WriteText(Inbox() / "d.json.part", R"({"from": "being written too"})");
    Listen();
    engine.Frame();
    ASSERT_EQ(Froms(), (std::vector<std::string>{"studio", "news"}));
    EXPECT_EQ(messages[0].messageId, "m-1");
    EXPECT_EQ(messages[0].data, (std::map<std::string, std::string>{{"title", "New cards"}, {"n", "3"}}));
    EXPECT_EQ(messages[1].data.at("kind"), "update");
    EXPECT_EQ(Names(Inbox()), (std::vector<std::string>{".c.json", "d.json.part"}));
    // The inbox test below allows at most 61 frames from one read to the next, so 150 frames hold
    // at least two more reads. A file left behind would be delivered again.
    engine.RunFrames(150);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_TRUE(log->Texts().empty());
}

TEST_F(MessagingTest, MalformedFilesAreMovedAsideWithAnErrorLineAndNeverDelivered) {
    // "why" is only a part of the reason; the full log line also names the file and the place it
    // was moved to.
    struct Case {
        std::string name, content, why;
    };
    // Some cases need care. In linefrom.json the raw string keeps \n as a JSON escape, so the
    // control character appears only after parsing. The byte \xff is not valid UTF-8. In deep.json
    // the 30000 nested lists are well-formed and are refused for their depth alone. 1e400 is
    // beyond the largest double, about 1.8e308. In huge.json the padding alone fills the limit, so
    // the text around it goes over.
    const std::vector<Case> cases = {
        {"json.json", "not json", "not valid JSON"},
        {"list.json", "[1, 2]", "not a JSON object"},
        {"nofrom.json", R"({"data": {}})", "\"from\" must be a string"},
        {"numfrom.json", R"({"from": 5})", "\"from\" must be a string"},
        {"emptyfrom.json", R"({"from": ""})", "\"from\" must be 1 to 256 bytes"},
        {"linefrom.json", R"({"from": "a\nSelectMenu - forged"})", "without control characters"},
        {"datalist.json", R"({"from": "x", "data": [1]})", "\"data\" must be an object"},
        {"datanum.json", R"({"from": "x", "data": {"k": 1}})", "\"data\" value of \"k\" must be a string"},
        {"utf8.json", "{\"from\": \"\xff\"}", "not valid JSON"},
        {"deep.json", R"({"from": "x", "data": )" + std::string(30000, '[') + std::string(30000, ']') + "}", "nests deeper"},
        {"range.json", R"({"from": "x", "n": 1e400})", "out of range"},
        {"huge.json", R"({"from": "x", "pad": ")" + std::string(Messaging::kMaxMessageBytes, 'p') + "\"}", "larger than"},
    };
    for (const auto& c : cases) WriteText(Inbox() / c.name, c.content);
    WriteText(tmp / "elsewhere.json", R"({"from": "outside"})");
    // The link points to a well-formed message, so it is refused for being a link and not for its
    // content.
    fs::create_symlink(tmp / "elsewhere.json", Inbox() / "link.json");
    // Takes the name json.json in the reject folder beforehand, so the new reject has to become
    // json.json.1.
    WriteText(Inbox() / "rejected" / "json.json", "an earlier reject");
    Listen();
    engine.Frame();

    EXPECT_TRUE(messages.empty());
    const auto errors = log->Texts(LogLevel::Error);
    // One error for each of the 12 cases and one for the link, 13 in all.
    ASSERT_EQ(errors.size(), cases.size() + 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string start = "Push message file " + c.name + " is no message (";
        // rfind with position 0 matches only at the start of the line, so this is a prefix test.
        const auto it = std::find_if(errors.begin(), errors.end(), [&](const std::string& e) { return e.rfind(start, 0) == 0; });
        ASSERT_NE(it, errors.end());
        EXPECT_NE(it->find(c.why), std::string::npos) << *it;
        EXPECT_FALSE(fs::exists(Inbox() / c.name));
    }
    // Files are handled in name order, not in the order of the table, and datalist.json sorts
    // before datanum.json and deep.json.
    EXPECT_EQ(errors[0], "Push message file datalist.json is no message (\"data\" must be an object); moved to " +
                             (Inbox() / "rejected" / "datalist.json").string());
    EXPECT_EQ(ReadText(Inbox() / "rejected" / "json.json"), "an earlier reject") << "an earlier file is not overwritten";
    EXPECT_EQ(ReadText(Inbox() / "rejected" / "json.json.1"), "not json");
    EXPECT_TRUE(fs::is_symlink(Inbox() / "rejected" / "link.json")) << "a link is moved, not followed";
    // The reject folder lies inside the inbox and must not itself be taken for a message.
    EXPECT_EQ(Names(Inbox()), std::vector<std::string>{"rejected"});

    engine.RunFrames(150);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(log->Texts(LogLevel::Error).size(), cases.size() + 1) << "each file is reported once";
}

TEST_F(MessagingTest, TheInboxIsReadOncePerSecondWhileSomeoneListens) {
    WriteText(Inbox() / "early.json", R"({"from": "early"})");
    engine.RunFrames(90);
    EXPECT_TRUE(fs::exists(Inbox() / "early.json")) << "kept while nobody listens";

    Listen();
    engine.Frame();  // still waiting for the next read, a second after the last
    // Counts the frame just run. The bound of 200 in the loop ends the test with a failure if the
    // message never comes.
    int frames = 1;
    while (messages.empty() && frames < 200) {
        engine.Frame();
        ++frames;
    }
    ASSERT_EQ(Froms(), std::vector<std::string>{"early"});
    EXPECT_LE(frames, 61);

    // Written right after a read, so it has to wait nearly a whole interval: between 55 and 61
    // frames, where "early" could be picked up at any point up to 61.
    WriteText(Inbox() / "late.json", R"({"from": "late"})");
    frames = 0;
    while (messages.size() < 2 && frames < 200) {
        engine.Frame();
        ++frames;
    }
    EXPECT_EQ(Froms(), (std::vector<std::string>{"early", "late"}));
    EXPECT_GE(frames, 55) << "not before the next read";
    EXPECT_LE(frames, 61);
}

TEST_F(MessagingTest, PostedAndScriptedMessagesReachTheListener) {
    Listen();
    std::string error;
    // The fields are from, messageId and data. An empty messageId is accepted, while an empty from
    // makes Post return false and fill in the reason; nothing is thrown.
    ASSERT_TRUE(Messaging::Post({"tool", "", {{"k", "v"}}}, &error)) << error;
    EXPECT_FALSE(Messaging::Post({"", "", {}}, &error));
    EXPECT_NE(error.find("\"from\""), std::string::npos);

    Messaging::RegisterScriptStep();
    ScriptRunner runner(engine);
    runner.Load(json::parse(R"([{"push_message": {"from": "script", "data": {"card": "trex"}}}])"));
    // The runner is stepped by hand here; the frames run below then bring its message to the
    // listener, after the posted one.
    runner.BeforeFrame();
    ASSERT_TRUE(platform::testing::FramesUntil(engine, [&] { return messages.size() == 2; }));
    EXPECT_EQ(messages[0].from, "tool");
    EXPECT_EQ(messages[1].data.at("card"), "trex");

    ScriptRunner bad(engine);
    // The step is checked while the script is loaded, so a missing "from" is reported before any
    // step runs.
    EXPECT_THROW(bad.Load(json::parse(R"([{"push_message": {"data": {}}}])")), ScriptError);
}

TEST_F(MessagingTest, AFailingListenerIsLoggedAndTheMessageIsNotDeliveredAgain) {
    int calls = 0;
    messaging.MessageReceived.AddListener([&](Messaging*, const PushMessage&) {
        ++calls;
        throw std::runtime_error("listener broke");
    });
    WriteText(Inbox() / "m.json", R"({"from": "x"})");
    engine.RunFrames(150);
    // A message counts as delivered once it was handed over. Its file goes even though the
    // listener threw; if it stayed, the later reads within these 150 frames would call the
    // listener again.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log->Texts(LogLevel::Error), std::vector<std::string>{"A push message listener failed: listener broke"});
    EXPECT_FALSE(fs::exists(Inbox() / "m.json"));
}

}  // namespace
