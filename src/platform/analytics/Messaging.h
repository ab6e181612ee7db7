#pragma once
// The push messaging service: a registration token, made on first use and kept locally, and
// messages from an inbox folder, raised as token-received and message-received events on the
// main thread at the start of a frame.
//
//   auto& messaging = platform::Messaging::Instance();
//   messaging.MessageReceived.AddListener(this, &Host::OnMessageReceived);
//   messaging.SetAutoRegistration(true);     // then TokenReceived carries the token
//
// The inbox is Folders::StateDir()/inbox ($XDG_STATE_HOME/kestrel/inbox/, outside the data folder
// that the first start empties): one message a
// file "<name>.json", {"from": "<sender>", "data": {"key": "value", ...}, "messageId": "..."}
// ("data" and "messageId" may be left out). Writers give a file a hidden name (starting with
// ".") or another ending while writing it and rename it when complete. While someone listens to
// MessageReceived the folder is read once per second of the engine's real time; files are taken
// in name order, delivered, then removed. A file that is no message is moved to inbox/rejected/
// with an error line and is never delivered.
//
// The token is kept in Folders::StateDir()/messaging-token (owner-only). Nothing here writes it to
// the log.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/Event.h"

namespace platform {

class Engine;

struct PushMessage {
    std::string from;
    std::string messageId;
    std::map<std::string, std::string> data;
};

// The registration token as the token event carries it.
struct PushToken {
    std::string token;
};

class Messaging {
public:
    static constexpr double kPollInterval = 1.0;               // seconds
    static constexpr std::size_t kMaxMessageBytes = 64 * 1024;  // larger files are no message
    static constexpr std::size_t kMaxPerPoll = 64;

    // The service; hooks the running engine on first use with each engine.
    static Messaging& Instance();

    Event<Messaging*, const PushToken&> TokenReceived;
    Event<Messaging*, const PushMessage&> MessageReceived;

    // With it on, the token is read or made and announced through TokenReceived once someone
    // listens (once per run).
    void SetAutoRegistration(bool enabled);
    bool autoRegistration() const { return registrationOnInit_; }

    static std::filesystem::path InboxFolder();
    static std::filesystem::path TokenFile();

    // Announces the token and reads the inbox now (the frame hook does it once per second).
    void Poll();

    // A message file's text as a message; nullopt with `why` when it is none.
    static std::optional<PushMessage> Parse(std::string_view text, std::string* why = nullptr);
    // Puts a message into the inbox, complete or not at all (script steps, tools).
    static bool Post(const PushMessage& message, std::string* error = nullptr);

    // The "push_message" script step (posts a message to the inbox). Safe to call again.
    static void RegisterScriptStep();

    // Forgets listeners, the switch, the announced token and the files given up on (tests).
    void Reset();

private:
    Messaging() = default;
    void Hook();
    void AnnounceToken();
    void ReadInbox();
    void Deliver(const std::filesystem::path& file, const std::string& name, PushMessage message);
    void Reject(const std::filesystem::path& folder, const std::string& name, const std::string& why);

    bool registrationOnInit_ = false;
    bool announced_ = false;
    bool tokenFailed_ = false;
    // Files that could be neither removed nor moved aside: never read again in this run.
    std::set<std::string> skipped_;
    Engine* engine_ = nullptr;
    int hook_ = 0;
    double nextPoll_ = 0;
};

}  // namespace platform
