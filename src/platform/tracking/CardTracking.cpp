/*
 * Runs card tracking for as long as the component is enabled and hands its results to the AR
 * layer. Opening builds a session from camera and tracking service, then registers a source with
 * ArSession; when that source is polled, it drains the service's events and converts them to AR
 * events. Frames reach the service either from its own worker or, without one, from the poll
 * itself. Closing undoes this in reverse: source first, then worker, then session.
 */
#include "platform/tracking/CardTracking.h"

#include <atomic>

#include "platform/ar/ArSession.h"
#include "platform/device/Permissions.h"
#include "platform/folders/Folders.h"
#include "platform/log/Log.h"
#include "platform/tracking/CameraSource.h"
#include "platform/tracking/TrackingService.h"

namespace platform {
namespace {

std::atomic<bool> gThreaded{false};

// The function-local static is built on first use, so a handler can be set before any tracker
// exists.
std::function<void(TrackingService&)>& PollHandler() {
    static std::function<void(TrackingService&)> handler;
    return handler;
}

ArEvent ToArEvent(const TrackingEvent& e) {
    ArEvent out;
    // Any type other than Found or Lost goes out as Updated.
    out.type = e.type == TrackingEventType::Found  ? ArEventType::Found
               : e.type == TrackingEventType::Lost ? ArEventType::Lost
                                                   : ArEventType::Updated;
    out.instanceId = e.instanceId;
    out.targetName = e.targetName;
    out.pose.position = Vector3(e.pose.position[0], e.pose.position[1], e.pose.position[2]);
    out.pose.rotation = Quaternion(e.pose.rotation[0], e.pose.rotation[1], e.pose.rotation[2], e.pose.rotation[3]);
    return out;
}

}  // namespace

struct CardTracking::Session {
    std::unique_ptr<TrackingService> service;
    std::unique_ptr<CameraSource> camera;  // main-thread tracking only
    int source = 0;
};

void CardTracking::Describe(TypeInfo<CardTracking>& t) {
    t.Field("targets", &CardTracking::targets).Field("cardWidth", &CardTracking::cardWidth);
}

CardTracking::~CardTracking() { Close(); }

void CardTracking::SetThreaded(bool threaded) { gThreaded = threaded; }

void CardTracking::SetPollHandler(std::function<void(TrackingService&)> handler) { PollHandler() = std::move(handler); }

void CardTracking::OnEnable() {
    gaveUp_ = false;
    Open();
}

// The permission may come later (the scene asks for it); the camera opens once it is granted.
void CardTracking::Update() {
    if (!tracking_ && !gaveUp_) Open();
}

void CardTracking::OnDisable() { Close(); }
void CardTracking::OnDestroy() { Close(); }

void CardTracking::Open() {
    // A missing permission returns without setting gaveUp_, so Update keeps retrying; the failures
    // below set it and stop the retries.
    if (tracking_ || !Permissions::IsPermitted(Permissions::kCamera)) return;
    // Read once, so the camera and the choice of worker below agree even if the flag changes
    // meanwhile.
    const bool threaded = gThreaded;
    auto camera = OpenConfiguredCamera(threaded);
    if (!camera) {
        gaveUp_ = true;  // no camera: the scene runs on without tracking
        return;
    }
    auto session = std::make_shared<Session>();
    session->service = std::make_unique<TrackingService>(TrackingOptions::FromSettings());
    session->service->AddTargetsFromFolder(Folders::ContentDir() / targets, cardWidth);
    if (!session->service->Start()) {
        gaveUp_ = true;
        return;
    }
    // Must come before the moves below, which leave `camera` null.
    Log::Info("Camera opened: " + camera->Describe());
    if (threaded) session->service->StartWorker(std::move(camera));
    else {
        session->service->UseCamera(camera->Describe());
        session->camera = std::move(camera);
    }
    Session* raw = session.get();
    // The source holds a plain pointer and doesn't keep the session alive, so Close must remove it
    // before the reset.
    session->source = ArSession::AddSource([raw](std::vector<ArEvent>& out) {
        // Null when a worker owns the camera; then the poll only collects events.
        if (raw->camera) {
            CameraFrame frame;
            if (raw->camera->Read(frame)) raw->service->ProcessFrame(frame);
        }
        for (const auto& e : raw->service->PollEvents()) out.push_back(ToArEvent(e));
        if (PollHandler()) PollHandler()(*raw->service);
    });
    tracking_ = std::move(session);
}

void CardTracking::Close() {
    // Disable, destroy and the destructor can all end up here; calls after the first do nothing.
    if (!tracking_) return;
    ArSession::RemoveSource(tracking_->source);
    tracking_->service->StopWorker();  // joins the worker thread
    tracking_.reset();
    Log::Info("Camera closed");
}

}  // namespace platform
