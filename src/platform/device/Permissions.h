#pragma once
// Runtime permissions, by Android's permission names: is-permitted and request with allow, deny and
// deny-and-never-ask-again callbacks. The bridge keeps one set of callbacks, the latest request's.
//
// Desktop backend: camera, storage write, storage read and microphone are granted unless the
// settings ("permissions.camera" = "grant" | "deny" | "never_ask", likewise "permissions.storage_write",
// "permissions.storage_read", "permissions.microphone") or a script step
// {"permission": "camera", "answer": "deny"} say otherwise. A request is answered at the start of
// the next frame with the answer the permission has then, as a user at a dialog would answer it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class PermissionAnswer { Grant, Deny, NeverAsk };

class Permissions {
public:
    static constexpr const char* kCamera = "android.permission.CAMERA";
    static constexpr const char* kWriteExternalStorage = "android.permission.WRITE_EXTERNAL_STORAGE";
    static constexpr const char* kReadExternalStorage = "android.permission.READ_EXTERNAL_STORAGE";
    static constexpr const char* kRecordAudio = "android.permission.RECORD_AUDIO";

    using Action = std::function<void()>;
    struct Callbacks {
        Action onAllow;
        Action onDeny;
        Action onDenyAndNeverAskAgain;
    };

    // False for an empty name and for permissions the desktop does not know.
    static bool IsPermitted(std::string_view permission);
    // Shows the request; replaces the callbacks (and the open request) of an earlier one.
    // An empty name is ignored.
    static void Request(std::string_view permission, Callbacks callbacks = {});

    // What the user answers from now on (scripts and tests); also decides IsPermitted.
    static void SetAnswer(std::string_view permission, PermissionAnswer answer);
    // Forgets script answers and the open request; the settings apply again.
    static void Reset();

    // "camera", "storage_write", "storage_read", "microphone" or an Android name -> the Android name;
    // nullopt for anything else.
    static std::optional<std::string> Resolve(std::string_view name);
    // "grant", "deny", "never_ask".
    static std::optional<PermissionAnswer> ParseAnswer(std::string_view text);

    // Requests issued for the permission since the last Reset (tests).
    static int RequestCount(std::string_view permission);
    // True while a request waits for its answer.
    static bool HasOpenRequest();
    // Answers the open request. The frame loop calls it at the start of each frame once a request
    // was made with an engine running; tests without an engine call it themselves.
    static void DeliverAnswers();

    // The "permission" script step (sets the answer a later request gets). Safe to call again.
    static void RegisterScriptStep();
};

}  // namespace platform
