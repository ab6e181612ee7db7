#pragma once
// A ready-made button that downloads one file from the storage (URL_STORAGE + `fileName`) into
// the download folder, showing the download's progress in the message box. Bind StartDownload
// to the button's onClick.
#include <memory>
#include <string>

#include "content/DownloadableObject.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace TesselKit {

class DownloadButton : public platform::Component {
public:
    static void Describe(platform::TypeInfo<DownloadButton>& t);

    std::string fileName;  // one plain file name
    std::shared_ptr<DownloadableObject> downloadable;
    bool isDownloadStarted = false;

    // "File has been downloaded." when the file is there already; otherwise a loading box with
    // progress and a cancel button while the file downloads.
    void StartDownload();
    // "Download finished." / "Download failed." (OK hides the box).
    virtual void DownloadFinished();
    virtual void DownloadFailed();
    // Stops the download (no file, no callback) and hides the box.
    void CancelDownload();
    // While this button's download runs, the box shows its progress.
    void LateUpdate() override;
};

}  // namespace TesselKit
