#pragma once
// Delivers pointer events to UI elements. Each frame, after input, it finds the topmost element
// under the mouse (or under each finger, when there are touches) and sends enter and exit, down,
// up, click (down and up on the same element), begin drag / drag / end drag (once the pointer
// has moved pixelDragThreshold from the press) and scroll, through the handler interfaces of
// EventHandlers.h. A scene may hold one; without one the engine's own is used.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEventData.h"

namespace platform {

template <class T> class TypeInfo;

class EventSystem : public Component {
public:
    static constexpr int kMouseLeftId = -1;
    static constexpr int kMouseRightId = -2;
    static constexpr int kMouseMiddleId = -3;

    static void Describe(TypeInfo<EventSystem>& t);

    // The first enabled event system of the loaded scenes, else the engine's own.
    static EventSystem* current();

    int pixelDragThreshold = 10;
    // Selected when the event system starts.
    Ref<SceneObject> firstSelectedGameObject;

    SceneObject* currentSelectedGameObject() const { return selected_.get(); }
    // Sends deselect to the old selection and select to the new one.
    void SetSelectedGameObject(SceneObject* selected);
    void SetSelectedGameObject(SceneObject* selected, BaseEventData& data);
    bool alreadySelecting() const { return selecting_; }

    // True while the mouse pointer, or any finger that is down, is over a UI element.
    bool IsPointerOverGameObject() const;
    // The same for one pointer: a finger id, or kMouseLeftId.
    bool IsPointerOverGameObject(int pointerId) const;
    // Every UI element under the event's position, topmost first.
    void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const;
    // What is known of a pointer since the last frame; null for one not seen.
    const PointerEventData* PointerData(int pointerId) const;

    // The engine's input stage.
    void Process();

    // Mouse wheel movement of this frame (y up), until the input module reports it itself.
    static std::function<Vector2()> scrollDeltaSource;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    ~EventSystem() override;

private:
    PointerEventData& Pointer(int id, bool& created);
    void ProcessMouse();
    void ProcessTouches();
    void ProcessPress(PointerEventData& p, bool pressed, bool released, bool touch);
    void ProcessMove(PointerEventData& p);
    void ProcessDrag(PointerEventData& p);
    void HandlePointerExitAndEnter(PointerEventData& p, SceneObject* newEnter);
    void DeselectIfSelectionChanged(SceneObject* over, BaseEventData& data);
    RaycastResult FirstHit(Vector2 position) const;

    std::map<int, std::unique_ptr<PointerEventData>> pointers_;
    Ref<SceneObject> selected_;
    bool selecting_ = false;
};

}  // namespace platform
