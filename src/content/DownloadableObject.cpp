/*
 * Prepares the request of one download at construction, without sending it, and later passes the
 * outcome to the caller's callbacks.
 */
#include "content/DownloadableObject.h"

#include "content/ContentPaths.h"
#include "platform/net/WebRequest.h"

namespace TesselKit {

DownloadableObject::DownloadableObject(std::string URL, std::string fileName, Callback finishedCallback,
                                       Callback failedCallback)
    : URL(std::move(URL)),
      fileName(std::move(fileName)),
      finishedCallback(std::move(finishedCallback)),
      failedCallback(std::move(failedCallback)) {
    // The member is meant here: the parameter of the same name has already been moved from.
    const auto target = ContentPaths::DownloadFile(this->fileName);
    // Without a usable target the request gets no address, so it fails at once.
    webRequest = target ? platform::WebRequest::GetFile(this->URL, *target) : platform::WebRequest::Get("");
}

void DownloadableObject::CallFinishedCallback() {
    // Calling a copy keeps the function alive even if it releases this object.
    if (Callback cb = finishedCallback) cb();
}

void DownloadableObject::CallFailedCallback() {
    if (Callback cb = failedCallback) cb();
}

}  // namespace TesselKit
