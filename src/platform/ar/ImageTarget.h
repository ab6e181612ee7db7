#pragma once
// The tracking service's image-target component: one per printed card, on the card's scene
// object. The service shows the object before it reports the card found, hides it before it
// reports the card lost, and moves it with the card's pose while it is tracked.
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace platform {

template <class T> class TypeInfo;

// A card's pose in the AR camera's space (left-handed, Y up, +Z out of the camera).
struct ArPose {
    Vector3 position;
    Quaternion rotation = Quaternion::identity;
};

class ImageTarget : public Component {
public:
    static void Describe(TypeInfo<ImageTarget>& t);

    std::string targetName;      // the card picture's name (its file name without extension)
    std::string picture;         // "stream:..." or a path under the content folder; empty: by name
    float physicalWidth = 0.063f;  // metres

    Event<> targetFound;
    Event<> targetLost;

    bool isTracked() const { return instance_ != 0; }
    std::uint64_t instanceId() const { return instance_; }
    const ArPose& cameraPose() const { return pose_; }

    void OnDestroy() override;

private:
    friend class ArSession;
    std::uint64_t instance_ = 0;
    ArPose pose_;
};

}  // namespace platform
