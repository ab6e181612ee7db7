#pragma once
// The headset view of a camera: while a stereo device is active (XRSettings::isDeviceActive),
// two eye cameras draw side by side (left eye on the left half), each shifted half the eye
// separation along the camera's own x axis and showing the camera's background picture. The
// camera itself keeps clearing the screen and stays the main camera (rays, the AR poses), but
// draws no objects while the eyes are on. Put it on the AR camera's object.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/CameraBackground.h"

namespace platform {

template <class T> class TypeInfo;
class Camera;

class StereoView : public Component {
public:
    static void Describe(TypeInfo<StereoView>& t);

    float eyeSeparation = 0.064f;  // world units between the eyes

    bool isStereo() const { return left_.get() != nullptr; }
    Camera* leftEye() const { return left_.get(); }
    Camera* rightEye() const { return right_.get(); }

    void LateUpdate() override;
    void OnDisable() override;

private:
    void Begin(Camera& cam);
    void End();
    void Follow(Camera& cam);
    Camera* MakeEye(Camera& cam, const char* name, float x);

    Ref<Camera> left_, right_;
    // What the camera drew before the eyes took over.
    int savedCullingMask_ = -1;
    bool savedBackgroundEnabled_ = true;
};

}  // namespace platform
