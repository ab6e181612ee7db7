#pragma once
// The app-wide settings record: the permission flags and the audio settings, stored in
// <persistent data>/Resources/AppData.dat. A stored record replaces everything the constructor set.
#include <string>

#include "foundation/Enum.h"
#include "foundation/MonoData.h"

namespace TesselKit {

class AppData : public MonoData<AppData> {
public:
    static constexpr const char* kClassName = "AppData";
    static void Describe(platform::TypeInfo<AppData>& t);

    // Reads the three permission states from the platform.
    AppData();

    bool isTakePicturePermitted = false;
    bool isRecordAudioPermitted = false;
    bool isWriteStoragePermitted = false;
    bool isSFXMuted = false;
    bool isBGMMuted = false;
    float SFXVolume = 1;
    float BGMVolume = 1;

    // Android's permission name of the value; "" for a value outside the enumeration.
    static std::string GetPermissionStringAndroid(Enum::Permission permission);
    static bool CheckPermission(Enum::Permission permission);
    // False for an empty or blank name, else whether the user has granted it.
    static bool CheckPermissionAndroid(const std::string& permissionName);
    // Asks on the shared record.
    static void RequestPermission(Enum::Permission permission);
    // Asks the platform, then sets the matching flag from the state right after the request was
    // issued (the answer comes later: check again before relying on it).
    void RequestPermissionAndroid(const std::string& permissionName);
};

}  // namespace TesselKit
