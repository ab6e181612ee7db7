#pragma once
// Interfaces a component implements to receive pointer and selection events. The event system
// sends each event to the element under the pointer or, failing that, the nearest ancestor that
// has an enabled component implementing the interface.
#include "platform/ui/PointerEventData.h"

namespace platform {

struct IEventSystemHandler {
    virtual ~IEventSystemHandler() = default;
};

struct IPointerEnterHandler : IEventSystemHandler {
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler : IEventSystemHandler {
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IPointerDownHandler : IEventSystemHandler {
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
// Sent to the element that took the press, wherever the pointer is released.
struct IPointerUpHandler : IEventSystemHandler {
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
// Press and release on the same element, without a drag taking the press away.
struct IPointerClickHandler : IEventSystemHandler {
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
// At the press, before any drag: a chance to turn off the drag threshold.
struct IInitializePotentialDragHandler : IEventSystemHandler {
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler : IEventSystemHandler {
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler : IEventSystemHandler {
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler : IEventSystemHandler {
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
// Sent to what lies under the pointer when a drag ends.
struct IDropHandler : IEventSystemHandler {
    virtual void OnDrop(PointerEventData& e) = 0;
};
struct IScrollHandler : IEventSystemHandler {
    virtual void OnScroll(PointerEventData& e) = 0;
};
struct ISelectHandler : IEventSystemHandler {
    virtual void OnSelect(BaseEventData& e) = 0;
};
struct IDeselectHandler : IEventSystemHandler {
    virtual void OnDeselect(BaseEventData& e) = 0;
};
// Every frame to the selected element.
struct IUpdateSelectedHandler : IEventSystemHandler {
    virtual void OnUpdateSelected(BaseEventData& e) = 0;
};

}  // namespace platform
