#pragma once
// Asks for the camera, storage-write and storage-read permissions one at a time. A denial is
// answered at once with a new request of the same permission; a grant does not go on to the next
// one: that waits for the next CheckPermission.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class PermissionManager : public platform::Component {
public:
    using Callback = std::function<void()>;
    static void Describe(platform::TypeInfo<PermissionManager>& t);

    // The last created one; null once it is gone.
    static PermissionManager* instance() { return instance_.get(); }

    std::string cameraPermission = "android.permission.CAMERA";
    std::string writePermission = "android.permission.WRITE_EXTERNAL_STORAGE";
    std::string readPermission = "android.permission.READ_EXTERNAL_STORAGE";
    // A request was issued and not yet seen granted.
    bool cameraRequested = false;
    bool writeRequested = false;
    bool readRequested = false;

    void Awake() override;

    void CheckPermission(Callback callback);
    void RequestCameraPermission(Callback callback);
    void RequestWriteFilePermission(Callback callback);
    void RequestReadFilePermission(Callback callback);
    // Calls the callback if there is one.
    void PermissionCheckDone(Callback callback);
    // True when all three are granted.
    bool GetAllRequiredPermission() const;

private:
    void Request(const std::string& permission, bool& flag, void (PermissionManager::*again)(Callback), Callback callback);
    void CheckPermissionFromScene() { CheckPermission(nullptr); }

    static inline platform::Ref<PermissionManager> instance_;
};
