#pragma once
// What an event handler is told about a pointer (mouse button or finger): where it is, what it
// pressed, what it drags. Screen positions in pixels, origin bottom left, y up.
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/graphics/Camera.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace platform {

class EventSystem;
class Graphic;

// One UI element under a screen point.
struct RaycastResult {
    Ref<SceneObject> gameObject;
    Ref<Graphic> graphic;
    Ref<Camera> camera;  // null for screen-space canvases
    float distance = 0;       // along the ray; 0 in pixel space
    int depth = 0;            // drawing order within its canvas (higher is on top)
    int sortingOrder = 0;
    Vector2 screenPosition;
    Vector3 worldPosition;
    bool isValid() const { return gameObject.get() != nullptr; }
};

class BaseEventData {
public:
    explicit BaseEventData(EventSystem* system = nullptr) : eventSystem(system) {}
    virtual ~BaseEventData() = default;
    // A handler that uses the event stops it from bubbling to the handlers above.
    void Use() { used_ = true; }
    bool used() const { return used_; }
    void Reset() { used_ = false; }
    EventSystem* eventSystem;

private:
    bool used_ = false;
};

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

class PointerEventData : public BaseEventData {
public:
    using BaseEventData::BaseEventData;

    // Mouse buttons: -1 left, -2 right, -3 middle. Touches: the finger id.
    int pointerId = -1;
    PointerButton button = PointerButton::Left;
    Vector2 position;
    Vector2 delta;  // movement since the last frame
    Vector2 pressPosition;
    Vector2 scrollDelta;
    float clickTime = 0;
    int clickCount = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    // Handlers of the potential drag may turn this off so that a drag starts at the first move.
    bool useDragThreshold = true;

    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<SceneObject> pointerEnter;     // the element under the pointer that got the enter
    Ref<SceneObject> pointerPress;     // the element that took the press
    Ref<SceneObject> lastPress;
    Ref<SceneObject> rawPointerPress;  // what was under the pointer at the press
    Ref<SceneObject> pointerDrag;      // the element being dragged
    Ref<SceneObject> pointerClick;     // the element a release over it would click
    std::vector<Ref<SceneObject>> hovered;

    // The cameras the element under the pointer and the pressed one are seen through (null for
    // screen-space canvases).
    Camera* enterEventCamera() const { return pointerCurrentRaycast.camera.get(); }
    Camera* pressEventCamera() const { return pointerPressRaycast.camera.get(); }
    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0; }
    bool IsScrolling() const { return scrollDelta.sqrMagnitude() > 0; }
};

}  // namespace platform
