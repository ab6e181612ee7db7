/*
 * Drives one file download from a button and reports it through the shared message box.
 * StartDownload checks the name, looks for an existing file, opens the loading box and hands the
 * transfer to DownloadController, whose callbacks lead to DownloadFinished or DownloadFailed.
 * LateUpdate feeds the box from the download object while isDownloadStarted is set.
 */
#include "content/DownloadButton.h"

#include "content/ContentAddresses.h"
#include "content/ContentPaths.h"
#include "content/DownloadController.h"
#include "content/SyncText.h"
#include "platform/log/Log.h"
#include "platform/net/WebRequest.h"
#include "ui/MessageBox.h"

namespace TesselKit {

namespace {

void HideBox() { MessageBox::HideMessage(); }

}  // namespace

void DownloadButton::Describe(platform::TypeInfo<DownloadButton>& t) {
    t.Field("fileName", &DownloadButton::fileName)
        .Field("isDownloadStarted", &DownloadButton::isDownloadStarted)
        .Method("StartDownload", &DownloadButton::StartDownload)
        .Method("DownloadFinished", &DownloadButton::DownloadFinished)
        .Method("DownloadFailed", &DownloadButton::DownloadFailed)
        .Method("CancelDownload", &DownloadButton::CancelDownload);
}

void DownloadButton::StartDownload() {
    isDownloadStarted = true;
    // Checked before the loading box opens, so that a refused name goes straight to the failure
    // message.
    if (!IsPlainFileName(fileName)) {
        platform::Log::Error("DownloadButton: the file name " + Printable(fileName) +
                             " is refused; it must be one file name without a path");
        DownloadFailed();
        return;
    }
    if (DownloadController::CheckStreamingAsset(fileName)) {
        MessageBox::ShowMessage(Enum::MessageType::OK, "File has been downloaded.", HideBox);
        return;
    }
    // The button may be gone when the box is answered or the download ends.
    const platform::Ref<DownloadButton> self(this);
    // Copied for the cancel action, which must still name the download to stop when the button
    // itself is gone.
    const std::string name = fileName;
    // Opened before the download starts, because a request can fail at once and call back
    // immediately. In the other order the loading box would cover the failure message.
    MessageBox::ShowLoading(
        "Download " + fileName,
        [self, name] {
            if (DownloadButton* button = self.get()) return button->CancelDownload();
            DownloadController::StopDownload(name);
            HideBox();
        },
        true);
    DownloadController::StartDownload(
        StorageService::FileUrl(fileName), fileName,
        [self] {
            if (DownloadButton* button = self.get()) button->DownloadFinished();
            else HideBox();
        },
        [self] {
            if (DownloadButton* button = self.get()) button->DownloadFailed();
            else HideBox();
        });
    // Fetched after the start, since the controller lists the download only then. It is null when
    // the download has already ended, and LateUpdate then shows no progress.
    downloadable = DownloadController::GetDownloadInfo(fileName);
}

void DownloadButton::DownloadFinished() {
    MessageBox::ShowMessage(Enum::MessageType::OK, "Download finished.", HideBox);
    isDownloadStarted = false;
}

void DownloadButton::DownloadFailed() {
    MessageBox::ShowMessage(Enum::MessageType::OK, "Download failed.", HideBox);
    isDownloadStarted = false;
}

// Stopping the download runs neither callback, so the flag and the box have to be reset here.
void DownloadButton::CancelDownload() {
    DownloadController::StopDownload(fileName);
    isDownloadStarted = false;
    HideBox();
}

void DownloadButton::LateUpdate() {
    if (downloadable && isDownloadStarted) MessageBox::SetProgress(downloadable->GetWebRequest()->downloadProgress());
}

}  // namespace TesselKit
