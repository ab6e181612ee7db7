#pragma once
// Placed in the scenes that show cards: opens the configured camera and tracks the cards while
// the component is enabled and the camera permission is granted, and closes both when it is
// disabled or its scene unloads. Without a camera setting a headless run opens no camera.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace platform {

class CameraSource;
class TrackingService;

class CardTracking final : public Component {
public:
    static void Describe(TypeInfo<CardTracking>& t);
    ~CardTracking() override;

    // Card pictures, a folder under the content folder.
    std::string targets = "cards";
    // Printed width of a card, in metres, where targets.json gives none.
    float cardWidth = 0.063f;

    // Window runs track on a worker thread; headless runs on the main thread, once per frame,
    // so that they repeat exactly. Set by the app at start-up.
    static void SetThreaded(bool threaded);
    // Called on the main thread after each poll of a running tracker (the app shows the latest
    // camera picture behind the AR view with it).
    static void SetPollHandler(std::function<void(TrackingService&)> handler);

    bool IsTracking() const { return tracking_ != nullptr; }

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Session;
    void Open();
    void Close();

    std::shared_ptr<Session> tracking_;
    bool gaveUp_ = false;  // no camera or no targets: not tried again until enabled again
};

}  // namespace platform
