/*
 * Maps each Enum::Permission to the platform's permission name and asks the platform for its
 * state. The constructor fills the three flags this way. RequestPermission goes through the shared
 * record, where RequestPermissionAndroid updates just the flag whose name matches. The two check
 * methods query the platform on each call and neither read nor change the flags.
 */
#include "foundation/AppData.h"

#include <algorithm>
#include <cctype>

#include "platform/device/Permissions.h"

namespace TesselKit {

void AppData::Describe(platform::TypeInfo<AppData>& t) {
    t.Field("isTakePicturePermitted", &AppData::isTakePicturePermitted)
        .Field("isRecordAudioPermitted", &AppData::isRecordAudioPermitted)
        .Field("isWriteStoragePermitted", &AppData::isWriteStoragePermitted)
        .Field("isSFXMuted", &AppData::isSFXMuted)
        .Field("isBGMMuted", &AppData::isBGMMuted)
        .Field("SFXVolume", &AppData::SFXVolume)
        .Field("BGMVolume", &AppData::BGMVolume);
}

AppData::AppData()
    : isTakePicturePermitted(CheckPermission(Enum::Permission::CAMERA)),
      isRecordAudioPermitted(CheckPermission(Enum::Permission::MICROPHONE)),
      isWriteStoragePermitted(CheckPermission(Enum::Permission::STORAGE)) {}

std::string AppData::GetPermissionStringAndroid(Enum::Permission permission) {
    switch (permission) {
        case Enum::Permission::CAMERA: return platform::Permissions::kCamera;
        case Enum::Permission::MICROPHONE: return platform::Permissions::kRecordAudio;
        case Enum::Permission::STORAGE: return platform::Permissions::kWriteExternalStorage;
    }
    // Reached by a number cast to the enum that matches no case; the empty name then makes a check
    // return false and a request do nothing.
    return "";
}

bool AppData::CheckPermission(Enum::Permission permission) {
    return CheckPermissionAndroid(GetPermissionStringAndroid(permission));
}

bool AppData::CheckPermissionAndroid(const std::string& permissionName) {
    // all_of is true for an empty range, so "" counts as blank just as "  " does. The unsigned
    // char parameter matters because isspace is undefined for negative values.
    const bool blank = std::all_of(permissionName.begin(), permissionName.end(),
                                   [](unsigned char c) { return std::isspace(c) != 0; });
    if (blank) return false;
    return platform::Permissions::IsPermitted(permissionName);
}

void AppData::RequestPermission(Enum::Permission permission) {
    Instance().RequestPermissionAndroid(GetPermissionStringAndroid(permission));
}

void AppData::RequestPermissionAndroid(const std::string& permissionName) {
    if (permissionName.empty()) return;
    platform::Permissions::Request(permissionName);
    const bool granted = platform::Permissions::IsPermitted(permissionName);
    // Any other permission name is still requested above, but changes no flag.
    if (permissionName == platform::Permissions::kCamera) isTakePicturePermitted = granted;
    else if (permissionName == platform::Permissions::kRecordAudio) isRecordAudioPermitted = granted;
    else if (permissionName == platform::Permissions::kWriteExternalStorage) isWriteStoragePermitted = granted;
}

}  // namespace TesselKit
