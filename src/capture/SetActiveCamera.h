#pragma once
// The cameras a scene wants in its photos and videos; handed to the capture controller when it
// first runs. Every other camera (such as the interface's) is hidden for a photo.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace platform {
class Camera;
}

namespace TesselKit::Capture {

class SetActiveCamera : public platform::Component {
public:
    static void Describe(platform::TypeInfo<SetActiveCamera>& t);
    std::vector<platform::Ref<platform::Camera>> cameras;
    void Start() override;
};

}  // namespace TesselKit::Capture
