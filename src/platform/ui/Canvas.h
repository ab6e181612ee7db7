#pragma once
// A canvas: the root of a tree of UI elements, drawn over the screen (overlay), in front of a
// camera, or in the world. Screen-space canvases size themselves to the screen divided by
// scaleFactor, and their world units are screen pixels.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {

template <class T> class TypeInfo;
class RectTransform;
class CanvasScaler;
class Camera;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Component {
public:
    static void Describe(TypeInfo<Canvas>& t);

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    // Higher draws later (on top) and is hit first.
    int sortingOrder = 0;
    // A nested canvas sorts on its own (with sortingOrder) instead of with its parent canvas.
    bool overrideSorting = false;
    // Set by a CanvasScaler when there is one.
    float scaleFactor = 1.f;
    float referencePixelsPerUnit = 100.f;
    // Screen-space camera canvases: distance from the camera (drawing only).
    float planeDistance = 100.f;
    // The camera of a world-space canvas; the main camera when unset.
    Ref<Camera> worldCamera;

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The canvas this one sorts with: itself when it is a root or overrides sorting.
    Canvas* sortingCanvas() const;
    RectTransform* rectTransform() const;
    // The camera events on this canvas are seen through: null for screen-space canvases (pixel
    // space), the world camera otherwise.
    Camera* eventCamera() const;
    // Root screen-space canvases own their rect: centred on the screen, sized to it.
    bool DrivesRect() const;
    void DriveRect();

    // Enabled canvases of the loaded scenes, in no particular order.
    static const std::vector<Canvas*>& AllEnabled();
    // Sort key: scene, then position in the hierarchy.
    std::vector<int> HierarchyKey() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    ~Canvas() override;

private:
    friend class CanvasScaler;
    Ref<CanvasScaler> scaler_;
};

}  // namespace platform
