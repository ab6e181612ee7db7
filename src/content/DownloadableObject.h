#pragma once
// One running download of the download controller: the source address, the name of the file in
// the download folder, its request, its routine and the callbacks of its caller.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Routine.h"

namespace platform {
class WebRequest;
}

namespace TesselKit {

class DownloadableObject {
public:
    using Callback = std::function<void()>;

    // Makes the request: a GET of `URL` saved as `fileName` in the download folder (the file
    // appears only when the download is complete). `fileName` must be one plain file name; for
    // anything else the request fails when it is sent and nothing is written.
    DownloadableObject(std::string URL, std::string fileName, Callback finishedCallback, Callback failedCallback);

    std::string URL;
    std::string fileName;
    std::shared_ptr<platform::WebRequest> webRequest;
    platform::RoutineHandle downloadCoroutine;
    Callback finishedCallback;
    Callback failedCallback;

    void SetCoroutine(platform::RoutineHandle routine) { downloadCoroutine = std::move(routine); }
    platform::RoutineHandle GetCoroutine() const { return downloadCoroutine; }
    const std::shared_ptr<platform::WebRequest>& GetWebRequest() const { return webRequest; }
    const std::string& GetFileName() const { return fileName; }
    // Each calls its callback when there is one.
    void CallFinishedCallback();
    void CallFailedCallback();
};

}  // namespace TesselKit
