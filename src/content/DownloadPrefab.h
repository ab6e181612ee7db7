#pragma once
// A download button whose file is an asset bundle: once downloaded, the first template in it
// (an asset whose name contains ".prefab") is instantiated as `prefabName` under `prefabParent`.
#include <string>

#include "content/DownloadButton.h"
#include "platform/core/Ref.h"

namespace platform {
class Transform;
}

namespace TesselKit {

class DownloadPrefab : public DownloadButton {
public:
    static void Describe(platform::TypeInfo<DownloadPrefab>& t);

    std::string prefabName;                      // name given to the instance
    platform::Ref<platform::Transform> prefabParent;  // parent of the instance

    // "Loading prefab." while the bundle loads; then the instance and a message saying so. A file
    // that is missing or no bundle, or a bundle without a template, stops with the box left up.
    void DownloadFinished() override;

private:
    platform::Routine LoadPrefab();
};

}  // namespace TesselKit
