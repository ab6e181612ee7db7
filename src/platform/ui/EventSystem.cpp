/*
 * Turns mouse and touch input into events on scene objects and tracks the selected object. Process
 * runs one pass: it updates the selection, then handles touches if there are any, otherwise the
 * mouse. Each mouse button and finger has its own PointerEventData, kept between passes, which
 * carries the press, click, drag and hover targets. For each pointer a raycast finds the object
 * below, then ProcessPress, ProcessMove and ProcessDrag run in that order, since dragging relies
 * on the target chosen at the press. Targets are held as Refs and looked up again at use.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/ui/ExecuteEvents.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiSystem.h"

namespace platform {
namespace {

constexpr float kDoubleClickSeconds = 0.3f;

std::vector<EventSystem*>& Registered() {
    static std::vector<EventSystem*> systems;
    return systems;
}

// The press target changes remember the one before (for counting repeated clicks).
void SetPointerPress(PointerEventData& p, SceneObject* press) {
    // A drag may already have cleared the press before the release clears it again; returning here
    // keeps that second clear from wiping lastPress.
    if (p.pointerPress.get() == press) return;
    p.lastPress = p.pointerPress;
    p.pointerPress = press;
}

SceneObject* FindCommonRoot(SceneObject* a, SceneObject* b) {
    // An object counts as its own ancestor, so if one contains the other the outer one is
    // returned. The result is null when either is null or they share no parent.
    for (SceneObject* x = a; x; x = x->parent())
        for (SceneObject* y = b; y; y = y->parent())
            if (x == y) return x;
    return nullptr;
}

bool ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useThreshold) {
    // Squared lengths avoid a square root: with a threshold of 10, a move of (6, 8) gives 100 >=
    // 100 and starts the drag.
    return !useThreshold || (pressPos - currentPos).sqrMagnitude() >= threshold * threshold;
}

}  // namespace

std::function<Vector2()> EventSystem::scrollDeltaSource;

void EventSystem::Describe(TypeInfo<EventSystem>& t) {
    t.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
        .Field("firstSelectedGameObject", &EventSystem::firstSelectedGameObject);
}

EventSystem::~EventSystem() { std::erase(Registered(), this); }

EventSystem* EventSystem::current() {
    // The earliest enabled of the active systems wins; the fallback serves only when none is
    // active.
    for (EventSystem* e : Registered())
        if (e->isActiveAndEnabled()) return e;
    return UiSystem::FallbackEventSystem();
}

void EventSystem::OnEnable() {
    if (std::find(Registered().begin(), Registered().end(), this) == Registered().end()) Registered().push_back(this);
}

void EventSystem::OnDisable() { std::erase(Registered(), this); }

void EventSystem::Start() {
    if (SceneObject* first = firstSelectedGameObject.get()) SetSelectedGameObject(first);
}

void EventSystem::SetSelectedGameObject(SceneObject* selected) {
    BaseEventData data(this);
    SetSelectedGameObject(selected, data);
}

void EventSystem::SetSelectedGameObject(SceneObject* selected, BaseEventData& data) {
    // Handlers run inside this call, so one that selects something else from OnSelect or
    // OnDeselect is refused instead of recursing.
    if (selecting_) {
        Log::Error("Attempting to select " + (selected ? selected->name() : std::string("nothing")) +
                   " while already selecting an object.");
        return;
    }
    if (selected == selected_.get()) return;
    selecting_ = true;
    ExecuteEvents::Execute(selected_.get(), data, &IDeselectHandler::OnDeselect);
    // Changed between the two events: OnDeselect still sees the old selection, OnSelect already
    // the new one.
    selected_ = selected;
    ExecuteEvents::Execute(selected, data, &ISelectHandler::OnSelect);
    selecting_ = false;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const PointerEventData* p = PointerData(pointerId);
    return p && p->pointerEnter.get() != nullptr;
}

bool EventSystem::IsPointerOverGameObject() const {
    // Mouse buttons use ids -1 to -3, so ids from 0 up are fingers. Of the mouse pointers only the
    // left one counts, as it is the one ProcessMove keeps up to date.
    for (const auto& [id, p] : pointers_)
        if ((id == kMouseLeftId || id >= 0) && p->pointerEnter.get()) return true;
    return false;
}

const PointerEventData* EventSystem::PointerData(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.get();
}

void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const {
    results = UiRaycaster::RaycastAll(data.position);
}

RaycastResult EventSystem::FirstHit(Vector2 position) const {
    auto hits = UiRaycaster::RaycastAll(position);
    return hits.empty() ? RaycastResult{} : hits.front();
}

PointerEventData& EventSystem::Pointer(int id, bool& created) {
    // Entries are held by pointer, so the addresses ProcessMouse collects stay valid while further
    // entries are added.
    auto& slot = pointers_[id];
    created = !slot;
    if (created) {
        slot = std::make_unique<PointerEventData>(this);
        slot->pointerId = id;
    }
    slot->eventSystem = this;
    return *slot;
}

void EventSystem::Process() {
    if (!Engine::HasCurrent()) return;
    if (SceneObject* s = selected_.get()) {
        BaseEventData data(this);
        ExecuteEvents::Execute(s, data, &IUpdateSelectedHandler::OnUpdateSelected);
    }
    if (Input::touchCount() > 0) ProcessTouches();
    else ProcessMouse();
}

void EventSystem::ProcessMouse() {
    const Input& in = Engine::Current().input();
    const Vector2 pos = in.mouse;
    const RaycastResult hit = FirstHit(pos);
    const Vector2 scroll = scrollDeltaSource ? scrollDeltaSource() : Vector2::zero;
    PointerEventData* buttons[3] = {};
    // All three buttons share one raycast and are filled in before any is processed. The delta is
    // taken before the old position is overwritten: from x 100 to x 130 gives 30, and a new
    // pointer gives zero.
    for (int b = 0; b < 3; ++b) {
        bool created = false;
        PointerEventData& p = Pointer(-1 - b, created);
        p.Reset();
        p.delta = created ? Vector2::zero : pos - p.position;
        p.position = pos;
        p.button = static_cast<PointerButton>(b);
        p.scrollDelta = b == 0 ? scroll : Vector2::zero;
        p.pointerCurrentRaycast = hit;
        buttons[b] = &p;
    }
    PointerEventData& left = *buttons[0];
    ProcessPress(left, in.mouseDown[0], in.mouseUp[0], false);
    // Only the left pointer follows movement, so hovering doesn't send enter and exit once per
    // button.
    ProcessMove(left);
    ProcessDrag(left);
    for (int b = 1; b < 3; ++b) {
        ProcessPress(*buttons[b], in.mouseDown[b], in.mouseUp[b], false);
        ProcessDrag(*buttons[b]);
    }
    if (left.scrollDelta.sqrMagnitude() > 0) {
        SceneObject* handler = ExecuteEvents::GetEventHandler<IScrollHandler>(left.pointerCurrentRaycast.gameObject.get());
        ExecuteEvents::ExecuteHierarchy(handler, left, &IScrollHandler::OnScroll);
    }
}

void EventSystem::ProcessTouches() {
    const std::vector<Touch> touches = Input::touches();
    for (const Touch& t : touches) {
        bool created = false;
        PointerEventData& p = Pointer(t.fingerId, created);
        p.Reset();
        const bool pressed = t.phase == TouchPhase::Began;
        const bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        // A new finger starts at its own position, so its first delta is zero and not a jump from
        // an old or default position.
        if (pressed || created) p.position = t.position;
        p.delta = t.position - p.position;
        p.position = t.position;
        p.button = PointerButton::Left;
        p.scrollDelta = Vector2::zero;
        // A cancelled touch gets an empty hit, so its release is not matched with whatever lies
        // under the finger.
        p.pointerCurrentRaycast = t.phase == TouchPhase::Canceled ? RaycastResult{} : FirstHit(t.position);
        ProcessPress(p, pressed, released, true);
        if (!released) {
            ProcessMove(p);
            ProcessDrag(p);
        } else {
            // Removed only after the release events have gone out; p is invalid from here on, and
            // a later touch with this id starts afresh.
            pointers_.erase(t.fingerId);
        }
    }
}

void EventSystem::DeselectIfSelectionChanged(SceneObject* over, BaseEventData& data) {
    SceneObject* selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(over);
    // The selection survives only if the press lands on it or on something that resolves to it.
    // This runs before OnPointerDown, so a handler can still select its object there.
    if (selectable != selected_.get()) SetSelectedGameObject(nullptr, data);
}

void EventSystem::ProcessPress(PointerEventData& p, bool pressed, bool released, bool touch) {
    SceneObject* over = p.pointerCurrentRaycast.gameObject.get();
    // Press and release are separate tests, not alternatives: a quick click can set both in one
    // pass and is handled in this order.
    if (pressed) {
        p.eligibleForClick = true;
        p.delta = Vector2::zero;
        p.dragging = false;
        p.useDragThreshold = true;
        p.pressPosition = p.position;
        p.pointerPressRaycast = p.pointerCurrentRaycast;
        DeselectIfSelectionChanged(over, p);
        // A finger has no hover before it lands, so its enter events are sent ahead of the press.
        if (touch && p.pointerEnter.get() != over) HandlePointerExitAndEnter(p, over);
        SceneObject* newPressed = ExecuteEvents::ExecuteHierarchy(over, p, &IPointerDownHandler::OnPointerDown);
        SceneObject* newClick = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        // When nothing takes the press, the click handler stands in as press target, so repeated
        // clicks can still be counted.
        if (!newPressed) newPressed = newClick;
        const float now = Time::unscaledTime();
        if (newPressed && newPressed == p.lastPress.get()) {
            // Time runs from press to press. Presses on one target at 1.0 s and 1.2 s count 1 and
            // 2; another at 1.6 s comes 0.4 s later and starts again at 1.
            p.clickCount = now - p.clickTime < kDoubleClickSeconds ? p.clickCount + 1 : 1;
        } else {
            p.clickCount = 1;
        }
        SetPointerPress(p, newPressed);
        p.rawPointerPress = over;
        p.pointerClick = newClick;
        p.clickTime = now;
        p.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
        if (SceneObject* drag = p.pointerDrag.get())
            ExecuteEvents::Execute(drag, p, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
    }
    if (released) {
        ExecuteEvents::Execute(p.pointerPress.get(), p, &IPointerUpHandler::OnPointerUp);
        SceneObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        // Handlers are compared, not the raw hits: pressing a button's label and releasing on its
        // icon still clicks the button, because both resolve to it.
        if (p.eligibleForClick && clickHandler && p.pointerClick.get() == clickHandler)
            ExecuteEvents::Execute(clickHandler, p, &IPointerClickHandler::OnPointerClick);
        const bool wasDragging = p.pointerDrag.get() && p.dragging;
        if (wasDragging) ExecuteEvents::ExecuteHierarchy(over, p, &IDropHandler::OnDrop);
        p.eligibleForClick = false;
        // Press and click targets are cleared before OnEndDrag, while pointerDrag and dragging
        // stay set until that handler has run.
        SetPointerPress(p, nullptr);
        p.rawPointerPress = nullptr;
        p.pointerClick = nullptr;
        if (wasDragging) ExecuteEvents::Execute(p.pointerDrag.get(), p, &IEndDragHandler::OnEndDrag);
        p.dragging = false;
        p.pointerDrag = nullptr;
        if (touch) {
            // A lifted finger is over nothing any more.
            HandlePointerExitAndEnter(p, nullptr);
        } else if (over != p.pointerEnter.get()) {
            // Going through null makes the whole chain exit and enter again, not just the part
            // that differs.
            HandlePointerExitAndEnter(p, nullptr);
            HandlePointerExitAndEnter(p, over);
        }
    }
}

void EventSystem::ProcessMove(PointerEventData& p) { HandlePointerExitAndEnter(p, p.pointerCurrentRaycast.gameObject.get()); }

void EventSystem::ProcessDrag(PointerEventData& p) {
    SceneObject* drag = p.pointerDrag.get();
    if (!p.IsPointerMoving() || !drag) return;
    if (!p.dragging && ShouldStartDrag(p.pressPosition, p.position, static_cast<float>(pixelDragThreshold), p.useDragThreshold)) {
        // The handler runs before dragging is set, and the first OnDrag follows in the same pass.
        ExecuteEvents::Execute(drag, p, &IBeginDragHandler::OnBeginDrag);
        p.dragging = true;
    }
    if (!p.dragging) return;
    // A drag takes the press away from a different element: it will not be clicked.
    if (p.pointerPress.get() != drag) {
        // Dragging a list by a button inside it sends the button its OnPointerUp here and cancels
        // the click. An object that handles both press and drag keeps its press and can still be
        // clicked.
        ExecuteEvents::Execute(p.pointerPress.get(), p, &IPointerUpHandler::OnPointerUp);
        p.eligibleForClick = false;
        SetPointerPress(p, nullptr);
        p.rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute(drag, p, &IDragHandler::OnDrag);
}

void EventSystem::HandlePointerExitAndEnter(PointerEventData& p, SceneObject* newEnter) {
    SceneObject* oldEnter = p.pointerEnter.get();
    if (!newEnter || !oldEnter) {
        // Iterates over a copy, so handlers that alter the hover list can't upset the loop. This
        // branch also covers an old target that was destroyed: its surviving ancestors are still
        // in the list and get their exit.
        const auto hovered = p.hovered;
        for (const auto& h : hovered) ExecuteEvents::Execute(h.get(), p, &IPointerExitHandler::OnPointerExit);
        p.hovered.clear();
        if (!newEnter) {
            p.pointerEnter = nullptr;
            return;
        }
        oldEnter = nullptr;
    }
    if (oldEnter == newEnter) return;
    // Only the differing branches are told. Moving from C in A > B > C to D in A > D exits C, then
    // B, and enters D; A hears nothing. With no old target the common root is null and every
    // ancestor is entered.
    SceneObject* common = FindCommonRoot(oldEnter, newEnter);
    for (SceneObject* o = oldEnter; o && o != common; o = o->parent()) {
        ExecuteEvents::Execute(o, p, &IPointerExitHandler::OnPointerExit);
        // Entries whose object has gone are dropped along the way.
        std::erase_if(p.hovered, [o](const Ref<SceneObject>& h) { return h.get() == o || !h.get(); });
    }
    p.pointerEnter = newEnter;
    for (SceneObject* o = newEnter; o && o != common; o = o->parent()) {
        ExecuteEvents::Execute(o, p, &IPointerEnterHandler::OnPointerEnter);
        p.hovered.emplace_back(o);
    }
}

}  // namespace platform
