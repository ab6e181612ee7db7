#pragma once
// Shared pieces of the UI tests: an engine on a 1280 x 720 screen, canvases and rects made in
// code, a pointer driven through the input queue, and a handler that records the events it gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineModules.h"
#include "platform/core/Engine.h"
#include "platform/graphics/Screen.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace ui_test {

inline std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// Writes "kind:object" for every pointer event it receives.
class EventLog : public platform::Component,
                 public platform::IPointerEnterHandler,
                 public platform::IPointerExitHandler,
                 public platform::IPointerDownHandler,
                 public platform::IPointerUpHandler,
                 public platform::IPointerClickHandler {
public:
    void OnPointerEnter(platform::PointerEventData&) override { Add("enter"); }
    void OnPointerExit(platform::PointerEventData&) override { Add("exit"); }
    void OnPointerDown(platform::PointerEventData&) override { Add("down"); }
    void OnPointerUp(platform::PointerEventData&) override { Add("up"); }
    void OnPointerClick(platform::PointerEventData& e) override { Add("click"); }

protected:
    void Add(const std::string& kind) { Events().push_back(kind + ":" + gameObject().name()); }
};

// Also takes drags and scrolls, and keeps the last event's data.
class DragLog : public platform::Component,
                public platform::IBeginDragHandler,
                public platform::IDragHandler,
                public platform::IEndDragHandler,
                public platform::IScrollHandler {
public:
    void OnBeginDrag(platform::PointerEventData& e) override { Add("beginDrag", e); }
    void OnDrag(platform::PointerEventData& e) override { Add("drag", e); }
    void OnEndDrag(platform::PointerEventData& e) override { Add("endDrag", e); }
    void OnScroll(platform::PointerEventData& e) override { Add("scroll", e); }
    platform::Vector2 lastPosition, lastScroll;

private:
    void Add(const std::string& kind, platform::PointerEventData& e) {
        Events().push_back(kind + ":" + gameObject().name());
        lastPosition = e.position;
        lastScroll = e.scrollDelta;
    }
};

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        platform::Screen::Reset();
        Events().clear();
    }
    ~UiTest() override { platform::Screen::Reset(); }

    // A screen-space overlay canvas filling the 1280 x 720 screen.
    platform::Canvas* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        auto* c = platform::CreateUiObject(name)->AddComponent<platform::Canvas>();
        c->sortingOrder = sortingOrder;
        return c;
    }

    // A rect with point anchors at the parent's centre unless told otherwise.
    static platform::RectTransform* MakeRect(const std::string& name, platform::Transform& parent,
                                             platform::Vector2 position, platform::Vector2 size,
                                             platform::Vector2 anchorMin = {0.5f, 0.5f},
                                             platform::Vector2 anchorMax = {0.5f, 0.5f},
                                             platform::Vector2 pivot = {0.5f, 0.5f}) {
        auto* rt = static_cast<platform::RectTransform*>(&platform::CreateUiObject(name, &parent)->transform());
        rt->SetAnchorMin(anchorMin);
        rt->SetAnchorMax(anchorMax);
        rt->SetPivot(pivot);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(position);
        return rt;
    }

    // A rect with an image, so that pointers hit it.
    static platform::RectTransform* MakeImage(const std::string& name, platform::Transform& parent,
                                              platform::Vector2 position, platform::Vector2 size) {
        auto* rt = MakeRect(name, parent, position, size);
        rt->gameObject().AddComponent<platform::Image>();
        return rt;
    }

    // Screen point (bottom-left origin) of a canvas position (canvas centre at the origin).
    static platform::Vector2 Screen(platform::Vector2 canvasPoint) { return canvasPoint + platform::Vector2(640, 360); }

    void MouseTo(platform::Vector2 p) {
        engine.input().QueueMouseMove(p);
        engine.Frame();
    }
    void MouseDown(platform::Vector2 p) {
        engine.input().QueueMouseMove(p);
        engine.input().QueueMouseButton(0, true);
        engine.Frame();
    }
    void MouseUp(platform::Vector2 p) {
        engine.input().QueueMouseMove(p);
        engine.input().QueueMouseButton(0, false);
        engine.Frame();
    }
    void Click(platform::Vector2 p) {
        MouseDown(p);
        MouseUp(p);
    }

    platform::Engine engine{platform::Engine::Options{1.f / 60.f}};
    kestrel_test::Modules modules{engine};
};

}  // namespace ui_test
