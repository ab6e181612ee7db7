/*
 * Decides permissions from a scripted answer, a setting or a default, and reports the outcome of a
 * request through callbacks on a later frame. Request stores the one open request and hooks the
 * current engine's Input stage; the hook calls DeliverAnswers, which takes the request out, looks
 * up the answer at that moment and runs the matching callback. Script answers, counts and the open
 * request share one state behind one mutex.
 */
#include "platform/device/Permissions.h"

#include <map>
#include <mutex>

#include "platform/core/Engine.h"
#include "platform/folders/Settings.h"
#include "platform/log/Log.h"
#include "platform/script/ScriptRunner.h"

namespace platform {
namespace {

// The short name also ends the settings key, while the Android name is the key in the maps below.
struct Known {
    const char* shortName;
    const char* androidName;
};
constexpr Known kKnown[] = {
    {"camera", Permissions::kCamera},
    {"storage_write", Permissions::kWriteExternalStorage},
    {"storage_read", Permissions::kReadExternalStorage},
    {"microphone", Permissions::kRecordAudio},
};

struct OpenRequest {
    std::string permission;
    Permissions::Callbacks callbacks;
};

struct State {
    std::mutex mutex;
    std::map<std::string, PermissionAnswer, std::less<>> scripted;
    // Keyed by the Android name, or by the name as given when it is unknown, so requests for
    // unknown permissions are counted too.
    std::map<std::string, int, std::less<>> requests;
    std::optional<OpenRequest> open;
    // Engine that already has the delivery hook. It is compared by address and not used to reach
    // the engine.
    Engine* hooked = nullptr;
};

State& S() {
    static State s;
    return s;
}

const Known* FindKnown(std::string_view name) {
    for (const Known& k : kKnown)
        if (name == k.shortName || name == k.androidName) return &k;
    return nullptr;
}

// The answer a permission gets now: a script's, else the settings', else grant. Unknown names are denied.
PermissionAnswer AnswerOf(State& s, std::string_view permission) {
    const Known* k = FindKnown(permission);
    if (!k) return PermissionAnswer::Deny;
    // Both spellings end at the same entry: an answer set for "camera" also decides a check of
    // "android.permission.CAMERA".
    if (auto it = s.scripted.find(k->androidName); it != s.scripted.end()) return it->second;
    // "android.permission.RECORD_AUDIO" leads to the key "permissions.microphone".
    const std::string key = std::string("permissions.") + k->shortName;
    const std::string text = Settings::Get(key);
    if (text.empty()) return PermissionAnswer::Grant;
    if (auto a = Permissions::ParseAnswer(text)) return *a;
    Log::Warning("Setting " + key + " = \"" + text + "\" is not grant, deny or never_ask; the permission is granted");
    return PermissionAnswer::Grant;
}

// Answers arrive with the next frame of the engine that was running when the request was made.
void HookFrame(State& s) {
    if (!Engine::HasCurrent()) return;
    Engine& engine = Engine::Current();
    // Without this check each request would add one more hook to the same engine.
    if (s.hooked == &engine) return;
    s.hooked = &engine;
    engine.AddHook(FrameStage::Input, [] { Permissions::DeliverAnswers(); });
    engine.AtShutdown([] {
        // Forgetting the engine lets the next one get a hook, even if it is created at the same
        // address.
        std::lock_guard lock(S().mutex);
        S().hooked = nullptr;
    });
}

// RunStep dereferences the parsed answer unchecked, so a step has to pass here before it runs.
void ValidateStep(const nlohmann::json& step) {
    const auto& p = step["permission"];
    if (!p.is_string() || !Permissions::Resolve(p.get<std::string>()))
        throw ScriptError("permission must be camera, storage_write, storage_read or microphone");
    if (!step.contains("answer") || !step["answer"].is_string() ||
        !Permissions::ParseAnswer(step["answer"].get<std::string>()))
        throw ScriptError("permission needs an \"answer\": grant, deny or never_ask");
}

int RunStep(const nlohmann::json& step, ScriptRunner&) {
    Permissions::SetAnswer(step["permission"].get<std::string>(), *Permissions::ParseAnswer(step["answer"].get<std::string>()));
    return 0;
}

}  // namespace

void Permissions::RegisterScriptStep() { ScriptRunner::RegisterStep("permission", ValidateStep, RunStep); }

bool Permissions::IsPermitted(std::string_view permission) {
    if (permission.empty()) return false;
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Deny and NeverAsk look the same here; they differ only in the callback a request gets.
    return AnswerOf(s, permission) == PermissionAnswer::Grant;
}

void Permissions::Request(std::string_view permission, Callbacks callbacks) {
    if (permission.empty()) return;
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Resolve reads just the constant table and takes no lock, so it may be called while this
    // non-recursive mutex is held.
    ++s.requests[Resolve(permission).value_or(std::string(permission))];
    // An earlier request that is still open is dropped here, and none of its callbacks run.
    s.open = OpenRequest{std::string(permission), std::move(callbacks)};
    HookFrame(s);
}

void Permissions::SetAnswer(std::string_view permission, PermissionAnswer answer) {
    const Known* k = FindKnown(permission);
    if (!k) {
        Log::Error("Unknown permission \"" + std::string(permission) + "\"");
        return;
    }
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.scripted[k->androidName] = answer;
}

// Leaves the engine hook in place: with nothing open, DeliverAnswers returns at once, and clearing
// the pointer would lead to a second hook.
void Permissions::Reset() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.scripted.clear();
    s.requests.clear();
    s.open.reset();
}

std::optional<std::string> Permissions::Resolve(std::string_view name) {
    if (const Known* k = FindKnown(name)) return std::string(k->androidName);
    return std::nullopt;
}

std::optional<PermissionAnswer> Permissions::ParseAnswer(std::string_view text) {
    if (text == "grant") return PermissionAnswer::Grant;
    if (text == "deny") return PermissionAnswer::Deny;
    if (text == "never_ask") return PermissionAnswer::NeverAsk;
    return std::nullopt;
}

int Permissions::RequestCount(std::string_view permission) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    std::string name(permission);
    if (auto resolved = Resolve(permission)) name = *resolved;
    auto it = s.requests.find(name);
    return it == s.requests.end() ? 0 : it->second;
}

bool Permissions::HasOpenRequest() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.open.has_value();
}

void Permissions::DeliverAnswers() {
    State& s = S();
    std::optional<OpenRequest> request;
    PermissionAnswer answer;
    {
        std::lock_guard lock(s.mutex);
        if (!s.open) return;
        request = std::move(s.open);
        // A moved-from optional still holds a value, so without the reset HasOpenRequest would
        // stay true and the next frame would answer again.
        s.open.reset();
        answer = AnswerOf(s, request->permission);
    }
    // Called without the lock: a callback may ask again at once.
    const Callbacks& c = request->callbacks;
    // Each callback is optional, and calling an empty std::function would throw.
    switch (answer) {
        case PermissionAnswer::Grant:
            if (c.onAllow) c.onAllow();
            break;
        case PermissionAnswer::Deny:
            if (c.onDeny) c.onDeny();
            break;
        case PermissionAnswer::NeverAsk:
            if (c.onDenyAndNeverAskAgain) c.onDenyAndNeverAskAgain();
            break;
    }
}

}  // namespace platform
