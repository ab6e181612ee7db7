/*
 * Walks through camera, write and read permission in that order and asks for the first one not yet
 * granted. One check starts at most one request and then returns; the callback runs directly when
 * all three are granted, or is handed to the request as its allow answer. An allow answer does not
 * resume the walk, so a further check is needed to reach the next permission.
 */
#include "foundation/PermissionManager.h"

#include "platform/device/Permissions.h"
#include "platform/log/Log.h"

using platform::Permissions;

namespace {
const char* Answer(bool b) { return b ? "True" : "False"; }
}  // namespace

void PermissionManager::Describe(platform::TypeInfo<PermissionManager>& t) {
    // The last entry exposes CheckPermissionFromScene under the name CheckPermission, so the two
    // names must not be confused when either changes.
    t.Field("cameraPermission", &PermissionManager::cameraPermission)
        .Field("writePermission", &PermissionManager::writePermission)
        .Field("readPermission", &PermissionManager::readPermission)
        .Field("cameraRequested", &PermissionManager::cameraRequested)
        .Field("writeRequested", &PermissionManager::writeRequested)
        .Field("readRequested", &PermissionManager::readRequested)
        .Method("CheckPermission", &PermissionManager::CheckPermissionFromScene);
}

// The manager that wakes last replaces an earlier one.
void PermissionManager::Awake() { instance_ = this; }

void PermissionManager::CheckPermission(Callback callback) {
    const bool camera = Permissions::IsPermitted(cameraPermission);
    platform::Log::Info(std::string("Camera Permission ") + Answer(camera));
    if (!camera) {
        // While the flag is set, a repeated check returns without asking or calling back.
        if (!cameraRequested) RequestCameraPermission(callback);
        return;
    }
    // Cleared once granted, so that a later check can ask again if the permission has been
    // withdrawn.
    cameraRequested = false;
    const bool write = Permissions::IsPermitted(writePermission);
    platform::Log::Info(std::string("Write File Permission ") + Answer(write));
    if (!write) {
        if (!writeRequested) RequestWriteFilePermission(callback);
        return;
    }
    writeRequested = false;
    if (!Permissions::IsPermitted(readPermission)) {
        if (!readRequested) RequestReadFilePermission(callback);
        return;
    }
    PermissionCheckDone(callback);
}

// Shared by the three request methods: each passes its own flag and a pointer to itself, which the
// deny answer calls to repeat the same request.
void PermissionManager::Request(const std::string& permission, bool& flag, void (PermissionManager::*again)(Callback),
                                Callback callback) {
    // Set before the request goes out, so a check made meanwhile does not ask a second time.
    flag = true;
    platform::Ref<PermissionManager> self = this;
    Permissions::Callbacks answers;
    answers.onAllow = callback;
    // A denial asks again at once; once this manager is gone nobody asks.
    answers.onDeny = [self, again, callback] {
        if (PermissionManager* pm = self.get()) (pm->*again)(callback);
    };
    Permissions::Request(permission, std::move(answers));
}

void PermissionManager::RequestCameraPermission(Callback callback) {
    Request(cameraPermission, cameraRequested, &PermissionManager::RequestCameraPermission, std::move(callback));
}

void PermissionManager::RequestWriteFilePermission(Callback callback) {
    Request(writePermission, writeRequested, &PermissionManager::RequestWriteFilePermission, std::move(callback));
}

void PermissionManager::RequestReadFilePermission(Callback callback) {
    Request(readPermission, readRequested, &PermissionManager::RequestReadFilePermission, std::move(callback));
}

void PermissionManager::PermissionCheckDone(Callback callback) {
    if (callback) callback();
}

// Queries the current state without requesting anything or touching the flags.
bool PermissionManager::GetAllRequiredPermission() const {
    return Permissions::IsPermitted(cameraPermission) && Permissions::IsPermitted(writePermission) &&
           Permissions::IsPermitted(readPermission);
}
