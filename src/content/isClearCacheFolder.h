#pragma once
// Empties the persistent data folder once per installation of this data version (the marker
// "ResetDataPersistence _V1" in the preference store), so that cached files of older versions
// never mix with the current ones. Runs when it is created, before any component first runs.
//
// The folder may be anything a --data-dir names, so it is wiped only when that is safe: never "/",
// the home folder or a folder above it, a folder holding the app's config, state, cache or
// content folders, or one holding the preference store. Otherwise an error line and no deletion.
#include <filesystem>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class isClearCacheFolder : public platform::Component {
public:
    static void Describe(platform::TypeInfo<isClearCacheFolder>& t);

    static constexpr const char* kResetKey = "ResetDataPersistence _V1";
    static constexpr const char* kResetValue = "alreadyReset";

    void Awake() override;

    // Wipes once: sets the marker after a wipe (a refused wipe leaves it unset, so a later start
    // with a proper folder still wipes).
    void Reset();
    // Deletes the cached language files, the cached list and the whole persistent data folder,
    // then makes the folder again, empty. False (with an error line) when the folder is unsafe.
    bool DeleteData();

    // Whether `folder` may be deleted with everything in it; `why` says why not.
    // `needsMarker`: a folder with files must carry the app's marker (Folders::kDataFolderMarker).
    static bool IsSafeToWipe(const std::filesystem::path& folder, std::string* why = nullptr, bool needsMarker = true);
};
