// The card tracker at start-up: the configured camera's frames go through the tracking service,
// whose found / updated / lost events reach the scene's image targets through the AR session.
// Headless runs track each frame on the main thread (repeatable); window runs use the worker.
#include <cstdlib>
#include <memory>

#include "app/App.h"
#include "platform/ar/ArSession.h"
#include "platform/core/Engine.h"
#include "platform/folders/Folders.h"
#include "platform/graphics/Camera.h"
#include "platform/log/Log.h"
#include "platform/render/CameraBackground.h"
#include "platform/tracking/TrackingService.h"

namespace kestrel {
namespace {

struct Tracking {
    std::unique_ptr<platform::TrackingService> service;
    std::unique_ptr<platform::CameraSource> camera;  // headless: read on the main thread
    int source = 0;
    std::int64_t shownFrame = -1;  // the camera frame last put behind the AR view
};

// The tracker's latest camera picture becomes the AR camera's background (when it has one).
void ShowLatestFrame(Tracking& tracking) {
    platform::Camera* cam = platform::ArSession::ArCamera();
    auto* background = cam ? cam->GetComponent<platform::CameraBackground>() : nullptr;
    if (!background) return;
    platform::CameraFrame frame;
    if (!tracking.service->LatestFrame(frame) || frame.image.empty() || frame.index == tracking.shownFrame) return;
    const bool grey = frame.image.channels() == 1;
    if (background->SetFrame(frame.image.data, frame.image.cols, frame.image.rows, static_cast<int>(frame.image.step),
                             grey ? platform::PixelLayout::Gray8 : platform::PixelLayout::Bgr24))
        tracking.shownFrame = frame.index;
}

platform::ArEvent ToArEvent(const platform::TrackingEvent& e) {
    platform::ArEvent out;
    out.type = e.type == platform::TrackingEventType::Found   ? platform::ArEventType::Found
               : e.type == platform::TrackingEventType::Lost ? platform::ArEventType::Lost
                                                              : platform::ArEventType::Updated;
    out.instanceId = e.instanceId;
    out.targetName = e.targetName;
    out.pose.position = platform::Vector3(e.pose.position[0], e.pose.position[1], e.pose.position[2]);
    out.pose.rotation = platform::Quaternion(e.pose.rotation[0], e.pose.rotation[1], e.pose.rotation[2], e.pose.rotation[3]);
    return out;
}

const bool kRegistered = [] {
    SetupHooks().push_back([](platform::Engine& engine, const RunOptions& options) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const bool windowed = !options.headless && ((display && *display) || (wayland && *wayland));
        auto camera = platform::OpenConfiguredCamera(windowed);
        if (!camera) return;  // no camera: the app runs on without tracking
        auto tracking = std::make_shared<Tracking>();
        tracking->service = std::make_unique<platform::TrackingService>(platform::TrackingOptions::FromSettings());
        tracking->service->AddTargetsFromFolder(platform::Folders::ContentDir() / "cards", 0.063);
        if (!tracking->service->Start()) return;
        if (windowed) tracking->service->StartWorker(std::move(camera));
        else tracking->camera = std::move(camera);
        tracking->source = platform::ArSession::AddSource([tracking](std::vector<platform::ArEvent>& out) {
            if (tracking->camera) {
                platform::CameraFrame frame;
                if (tracking->camera->Read(frame)) tracking->service->ProcessFrame(frame);
            }
            for (const auto& e : tracking->service->PollEvents()) out.push_back(ToArEvent(e));
            ShowLatestFrame(*tracking);
        });
        engine.AtShutdown([tracking] {
            platform::ArSession::RemoveSource(tracking->source);
            tracking->service->StopWorker();
        });
    });
    return true;
}();

}  // namespace
}  // namespace kestrel
