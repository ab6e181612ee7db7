/*
 * Turns files in an inbox folder into message events and announces the registration token once.
 * Instance hooks the running engine, whose frames call Poll about once a second; Poll announces
 * the token first and then reads the inbox if someone listens. Each file goes through Parse and
 * ends in Deliver, which raises the event and removes the file, or in Reject, which moves it
 * aside. Post is the writing side and checks its text with the same Parse, so both ends agree on
 * what a message is. Names that can be neither removed nor moved are kept in a set and skipped.
 */
#include "platform/analytics/Messaging.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/analytics/RegistrationToken.h"
#include "platform/core/Engine.h"
#include "platform/core/JsonInput.h"
#include "platform/core/Time.h"
#include "platform/folders/FileUtil.h"
#include "platform/folders/Folders.h"
#include "platform/log/Log.h"
#include "platform/script/ScriptRunner.h"

namespace platform {
namespace {

constexpr std::size_t kMaxTextBytes = 256;

// The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be negative
// and count as control characters.
bool HasControl(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// A file name as it may appear in a log line.
std::string Printable(std::string name) {
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return name;
}

// Needs at least one character before the ending: "a.json" passes, while ".a.json" and
// "a.json.tmp" are taken as still being written.
bool IsMessageFileName(const std::string& name) {
    return name.size() > 5 && name[0] != '.' && name.compare(name.size() - 5, 5, ".json") == 0;
}

void MakePrivateFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    // The mode is set only on a folder made by this call; one that already exists keeps its own.
    if (std::filesystem::create_directories(folder, ec)) ::chmod(folder.c_str(), 0700);
}

void ValidateStep(const nlohmann::json& step) {
    std::string why;
    if (!Messaging::Parse(step["push_message"].dump(), &why))
        throw ScriptError("push_message needs a message {\"from\": ..., \"data\": {...}}: " + why);
}

int RunStep(const nlohmann::json& step, ScriptRunner&) {
    std::string error;
    // Dereferences the Parse result unchecked, so it relies on ValidateStep having accepted the
    // same step.
    if (!Messaging::Post(*Messaging::Parse(step["push_message"].dump()), &error))
        Log::Error("push_message: " + error);
    return 0;
}

}  // namespace

void Messaging::RegisterScriptStep() { ScriptRunner::RegisterStep("push_message", ValidateStep, RunStep); }

Messaging& Messaging::Instance() {
    static Messaging messaging;
    messaging.Hook();
    return messaging;
}

// Returns at once when this engine is already hooked, so Instance can call it each time. Capturing
// this is fine because the only instance is a static one.
void Messaging::Hook() {
    if (!Engine::HasCurrent() || engine_ == &Engine::Current()) return;
    engine_ = &Engine::Current();
    nextPoll_ = 0;
    hook_ = engine_->AddHook(FrameStage::Input, [this] {
        const double now = Time::realtimeSinceStartup();
        if (now < nextPoll_) return;
        // Counted from the current frame, not from the missed time, so a long frame causes one
        // poll and no burst to catch up: a poll at 5.3 puts the next at 6.3.
        nextPoll_ = now + kPollInterval;
        Poll();
    });
    // Lets a later engine be hooked even when it is created at the same address.
    engine_->AtShutdown([this] { engine_ = nullptr; });
}

std::filesystem::path Messaging::InboxFolder() { return Folders::StateDir() / "inbox"; }

std::filesystem::path Messaging::TokenFile() { return Folders::StateDir() / "messaging-token"; }

void Messaging::SetAutoRegistration(bool enabled) {
    registrationOnInit_ = enabled;
    if (enabled) nextPoll_ = 0;  // announce with the next frame
}

void Messaging::Poll() {
    AnnounceToken();
    // Without a listener the files stay where they are and wait for one.
    if (MessageReceived.listenerCount() > 0) ReadInbox();
}

void Messaging::AnnounceToken() {
    if (!registrationOnInit_ || announced_ || tokenFailed_ || TokenReceived.listenerCount() == 0) return;
    std::string error;
    auto token = RegistrationToken::LoadOrCreate(TokenFile(), &error);
    if (!token) {
        // Not tried again until Reset, which also keeps the error line from repeating every
        // second.
        tokenFailed_ = true;
        Log::Error("Messaging: no registration token can be kept (" + error + "); no token is announced");
        return;
    }
    // Set before the event is raised, so a listener that calls Poll does not get the token a
    // second time.
    announced_ = true;
    TokenReceived.Invoke(this, PushToken{std::move(*token)});
}

void Messaging::ReadInbox() {
    const std::filesystem::path folder = InboxFolder();
    MakePrivateFolder(folder);
    std::vector<std::string> names;
    std::error_code ec;
    // A listing error ends the loop, but the names found so far are still handled.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (IsMessageFileName(name) && !skipped_.count(name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    // Cut only after sorting, so the first names go first and the rest wait for the next poll: 100
    // files are taken as 64 and then 36. The order is by bytes, so "10.json" comes before
    // "9.json".
    if (names.size() > kMaxPerPoll) names.resize(kMaxPerPoll);

    for (const std::string& name : names) {
        const std::filesystem::path file = folder / name;
        // Does not follow symbolic links, so a link is rejected even when it points to a proper
        // message.
        const auto status = std::filesystem::symlink_status(file, ec);
        if (ec) continue;  // gone meanwhile
        if (!std::filesystem::is_regular_file(status)) {
            Reject(folder, name, "not a regular file");
            continue;
        }
        std::string why;
        const std::optional<std::string> text = ReadFile(file, kMaxMessageBytes, &why);
        if (!text) {
            // A file that vanished between the check and the read is passed over without an error
            // line.
            if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) continue;
            Reject(folder, name, why.empty() ? "unreadable" : why);
            continue;
        }
        std::optional<PushMessage> message = Parse(*text, &why);
        if (!message) {
            Reject(folder, name, why);
            continue;
        }
        Deliver(file, name, std::move(*message));
    }
}

// The file is removed after the listeners ran, even when one threw a standard exception, so a
// failing listener is not given the same message every second. If the process ends before the
// removal, the message is delivered again in a later run.
void Messaging::Deliver(const std::filesystem::path& file, const std::string& name, PushMessage message) {
    try {
        MessageReceived.Invoke(this, message);
    } catch (const std::exception& e) {
        Log::Error(std::string("A push message listener failed: ") + e.what());
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (ec) {
        // Not read again in this run, at least.
        skipped_.insert(name);
        Log::Error("Push message " + Printable(name) + " cannot be removed from the inbox (" + ec.message() + ")");
    }
}

void Messaging::Reject(const std::filesystem::path& folder, const std::string& name, const std::string& why) {
    const std::filesystem::path rejected = folder / "rejected";
    MakePrivateFolder(rejected);
    std::filesystem::path target = rejected / name;
    std::error_code ec;
    // A rename would replace an earlier reject of the same name, so a free one is looked for:
    // "a.json", "a.json.1", "a.json.2" and so on. The folder lies inside the inbox, but its name
    // lacks the .json ending, so the scan passes it by.
    for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(target, ec)) && n < 1000; ++n)
        target = rejected / (name + "." + std::to_string(n));
    std::filesystem::rename(folder / name, target, ec);
    if (ec) {
        skipped_.insert(name);
        Log::Error("Push message file " + Printable(name) + " is no message (" + why +
                   ") and cannot be moved aside (" + ec.message() + "); it is ignored");
        return;
    }
    Log::Error("Push message file " + Printable(name) + " is no message (" + why + "); moved to " +
               Printable(target.string()));
}

// Checks the fields in turn and gives the first problem as the reason; fields it does not know are
// ignored.
std::optional<PushMessage> Messaging::Parse(std::string_view text, std::string* why) {
    auto fail = [why](const std::string& reason) -> std::optional<PushMessage> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (text.size() > kMaxMessageBytes) return fail("larger than 64 KiB");
    std::string error;
    const auto parsed = ParseJson(text, &error, JsonLimits{kMaxMessageBytes, 16});
    // Drops a leading "is " because the reason is shown in brackets after other words.
    if (!parsed) return fail(error.rfind("is ", 0) == 0 ? error.substr(3) : error);
    const nlohmann::json& j = *parsed;
    if (!j.is_object()) return fail("not a JSON object");
    PushMessage m;
    const auto from = j.find("from");
    if (from == j.end() || !from->is_string()) return fail("\"from\" must be a string");
    m.from = from->get<std::string>();
    if (m.from.empty() || m.from.size() > kMaxTextBytes || HasControl(m.from))
        return fail("\"from\" must be 1 to 256 bytes without control characters");
    // Unlike "from", the id may be missing or empty; both leave messageId empty.
    if (const auto id = j.find("messageId"); id != j.end()) {
        if (!id->is_string()) return fail("\"messageId\" must be a string");
        m.messageId = id->get<std::string>();
        if (m.messageId.size() > kMaxTextBytes || HasControl(m.messageId))
            return fail("\"messageId\" must be at most 256 bytes without control characters");
    }
    if (const auto data = j.find("data"); data != j.end()) {
        if (!data->is_object()) return fail("\"data\" must be an object");
        for (const auto& [key, value] : data->items()) {
            if (key.empty()) return fail("\"data\" has an empty key");
            if (!value.is_string()) return fail("\"data\" value of \"" + Printable(key) + "\" must be a string");
            m.data[key] = value.get<std::string>();
        }
    }
    return m;
}

bool Messaging::Post(const PushMessage& message, std::string* error) {
    nlohmann::json j = {{"from", message.from}, {"data", message.data}};
    if (!message.messageId.empty()) j["messageId"] = message.messageId;
    // Invalid UTF-8 is replaced, since a plain dump would throw on it.
    const std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string why;
    if (!Parse(text, &why)) {
        if (error) *error = "not a message: " + why;
        return false;
    }
    // Process id and counter keep names apart when several posts fall in the same millisecond; the
    // leading time makes later posts sort after earlier ones.
    static std::atomic<unsigned> counter{0};
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch()).count();
    const std::filesystem::path folder = InboxFolder();
    MakePrivateFolder(folder);
    const std::string name =
        std::to_string(ms) + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".json";
    return WriteFileAtomic(folder / name, text, error);
}

// Leaves the engine hook in place, so polling goes on with the same engine and the next frame
// polls at once.
void Messaging::Reset() {
    TokenReceived.RemoveAllListeners();
    MessageReceived.RemoveAllListeners();
    registrationOnInit_ = false;
    announced_ = false;
    tokenFailed_ = false;
    skipped_.clear();
    nextPoll_ = 0;
}

}  // namespace platform
