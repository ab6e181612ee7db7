#pragma once
// The AR session: takes found / updated / lost events (from the tracker, or from script steps)
// and applies them to the scene's image targets at the start of a frame, in the order they came.
// Two copies of one card are two instances: the scene's first free target of that name shows
// the first; every instance is reported in instances().
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ar/ImageTarget.h"
#include "platform/core/Ref.h"

namespace platform {

class Camera;
class Engine;

enum class ArEventType { Found, Updated, Lost };

struct ArEvent {
    ArEventType type = ArEventType::Updated;
    std::uint64_t instanceId = 0;
    std::string targetName;
    ArPose pose;
};

struct ArInstance {
    std::uint64_t id = 0;
    std::string targetName;
    ArPose pose;
    Ref<ImageTarget> target;  // null for a copy the scene has no free target for
};

class ArSession {
public:
    // Installs the session on an engine (the frame hook and the script steps); once per engine.
    static void Install(Engine& engine);
    // The card_found and card_lost script steps (Install registers them too).
    static void RegisterScriptSteps();

    static void Enqueue(ArEvent event);
    // A producer polled at the start of each frame (the tracking service); returns its id.
    static int AddSource(std::function<void(std::vector<ArEvent>&)> poll);
    static void RemoveSource(int id);

    // The camera the poses are relative to; Camera::main when unset.
    static void SetArCamera(Camera* camera);
    static Camera* ArCamera();

    static const std::vector<ArInstance>& instances();
    static bool IsSurfaceTrackingAvailable();

    // Applies what is queued now (the engine's frame hook calls it).
    static void Dispatch();
    // New ids for instances made by scripts (kept apart from the tracker's).
    static std::uint64_t NextScriptInstanceId();
    static ImageTarget* FindFreeTarget(const std::string& name);

private:
    static void Apply(const ArEvent& e);
    static void PlaceTarget(ImageTarget& target, const ArPose& pose);
};

}  // namespace platform
