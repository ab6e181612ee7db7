/*
 * Collects input events as they arrive and turns them into a state that stays fixed for a frame.
 * The Queue methods only store what they are given; BeginFrame then applies it, touches first,
 * then mouse position, buttons and keys, so an event queued after BeginFrame shows up in the next
 * one. The static queries read that state from the current engine's Input and change nothing.
 * Nothing here takes a lock, so queueing and BeginFrame must not run at the same time.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace platform {

bool Input::simulateTouchWithMouse = false;

// Case is ignored and the table is tried before single characters. "Q" becomes 'q', which is the
// value of KeyCode::Q because the letters count up from 'a'; "7" becomes 1000 + 7, which is
// Alpha7.
KeyCode KeyFromName(std::string_view name) {
    std::string n;
    // tolower is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char.
    for (char c : name) n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    static const std::map<std::string, KeyCode> named = {
        {"escape", KeyCode::Escape}, {"back", KeyCode::Escape},       {"space", KeyCode::Space},
        {"return", KeyCode::Return}, {"enter", KeyCode::Return},      {"backspace", KeyCode::Backspace},
        {"tab", KeyCode::Tab},       {"left", KeyCode::LeftArrow},    {"right", KeyCode::RightArrow},
        {"up", KeyCode::UpArrow},    {"down", KeyCode::DownArrow},
    };
    if (auto it = named.find(n); it != named.end()) return it->second;
    if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return static_cast<KeyCode>(n[0]);
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return static_cast<KeyCode>(1000 + (n[0] - '0'));
    return KeyCode::None;
}

static Input& Cur() { return Engine::Current().input(); }

int Input::touchCount() { return static_cast<int>(Cur().touchList.size()); }
// An index out of range gives a default Touch, whose phase is Began and finger is 0, so loop up to
// touchCount() rather than testing the result.
Touch Input::GetTouch(int index) {
    auto& t = Cur().touchList;
    return index >= 0 && index < static_cast<int>(t.size()) ? t[index] : Touch{};
}
// This is the live list, not a copy: BeginFrame erases from it and appends to it, so don't keep
// references to its elements across frames.
const std::vector<Touch>& Input::touches() { return Cur().touchList; }
bool Input::touchSupported() { return true; }
Vector2 Input::mousePosition() { return Cur().mouse; }
Vector2 Input::mouseScrollDelta() { return Cur().scroll; }
static bool ValidButton(int b) { return b >= 0 && b < 3; }
bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && Cur().mouseDown[b]; }
bool Input::GetMouseButton(int b) { return ValidButton(b) && Cur().mouseHeld[b]; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && Cur().mouseUp[b]; }
static bool Has(const std::vector<KeyCode>& v, KeyCode k) { return std::find(v.begin(), v.end(), k) != v.end(); }
bool Input::GetKeyDown(KeyCode key) { return Has(Cur().down_, key); }
bool Input::GetKey(KeyCode key) { return Has(Cur().held_, key); }
bool Input::GetKeyUp(KeyCode key) { return Has(Cur().up_, key); }
// Mouse buttons count as keys here, but only presses new in this frame do, not ones still held.
bool Input::anyKeyDown() { return !Cur().down_.empty() || Cur().mouseDown[0] || Cur().mouseDown[1] || Cur().mouseDown[2]; }

void Input::QueueTouch(int fingerId, TouchPhase phase, Vector2 position) {
    touchEvents_.push_back(TouchEvent{fingerId, phase, position});
}
void Input::QueueMouseButton(int button, bool down) { buttonEvents_.push_back(ButtonEvent{button, down}); }
// Only the last position before a frame survives, while scroll deltas add up.
void Input::QueueMouseMove(Vector2 position) {
    mouseMoved_ = true;
    queuedMouse_ = position;
}
void Input::QueueKey(KeyCode key, bool down) { keyEvents_.push_back(KeyEvent{key, down}); }
void Input::QueueScroll(Vector2 delta) { queuedScroll_ = queuedScroll_ + delta; }

void Input::BeginFrame() {
    // Per-frame flags last until the next frame starts, so they can be read between frames.
    for (int b = 0; b < 3; ++b) mouseDown[b] = mouseUp[b] = false;
    down_.clear();
    up_.clear();
    scroll = queuedScroll_;
    queuedScroll_ = Vector2();
    // Touches that ended last frame are gone; the rest are stationary until moved.
    std::erase_if(touchList, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    // Cleared before the events are applied, so deltaPosition sums only this frame's moves.
    for (auto& t : touchList) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2();
    }
    const float dt = Time::unscaledDeltaTime();
    // A touch that begins and ends within one frame (a quick click on a slow frame) is seen on two
    // frames: the end, and whatever follows it for that finger, waits for the next frame.
    // Otherwise the frame shows only the end and the interface is never pressed. (The mouse
    // buttons keep both flags in the one frame: their readers handle that.)
    std::vector<TouchEvent> later;
    // Fingers whose Began was applied in this pass, and fingers with an event put off. For Began,
    // Moved, Ended in one batch, the first two apply now and Ended goes to later.
    std::vector<int> began, waiting;
    auto contains = [](const std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); };
    for (const auto& e : touchEvents_) {
        const bool ends = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled;
        // Once one event of a finger waits, its following ones must wait too, or they would
        // overtake it.
        if (contains(waiting, e.fingerId) || (ends && contains(began, e.fingerId))) {
            if (!contains(waiting, e.fingerId)) waiting.push_back(e.fingerId);
            later.push_back(e);
            continue;
        }
        if (e.phase == TouchPhase::Began) began.push_back(e.fingerId);
        auto it = std::find_if(touchList.begin(), touchList.end(), [&](const Touch& t) { return t.fingerId == e.fingerId; });
        if (e.phase == TouchPhase::Began) {
            const double now = Engine::Current().clock().unscaledTime;
            // Compared with the last press of any finger. Presses close together at 1.0, 1.2 and
            // 1.4 s count 1, 2, 3; another at 1.8 s starts again at 1.
            const bool again = lastTapTime_ >= 0 && now - lastTapTime_ < 0.3 && Vector2::Distance(lastTapPos_, e.position) < 40;
            tapCount_ = again ? tapCount_ + 1 : 1;
            lastTapTime_ = now;
            lastTapPos_ = e.position;
            Touch t;
            t.fingerId = e.fingerId;
            t.position = e.position;
            t.phase = TouchPhase::Began;
            t.tapCount = tapCount_;
            t.deltaTime = dt;
            // A second Began for a finger still listed replaces its entry, keeping one entry per
            // finger.
            if (it != touchList.end()) *it = t;
            else touchList.push_back(t);
            continue;
        }
        if (it == touchList.end()) continue;  // moves or ends of an unknown finger are dropped
        it->deltaPosition = it->deltaPosition + (e.position - it->position);
        it->position = e.position;
        it->deltaTime = dt;
        if (e.phase == TouchPhase::Moved) {
            // Began must stay visible for this frame even if the finger has already moved;
            // position and delta are updated all the same.
            if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
        } else if (e.phase == TouchPhase::Stationary) {
            // nothing: it stays as it is
        } else {
            it->phase = e.phase;
        }
    }
    // Events put off go to the front of the next batch, because new ones are appended behind them.
    touchEvents_ = std::move(later);

    if (mouseMoved_) {
        mouse = queuedMouse_;
        mouseMoved_ = false;
    }
    for (const auto& e : buttonEvents_) {
        if (!ValidButton(e.button)) continue;
        // Flags are set only on a change, so a repeated down is ignored. Down then up in one batch
        // sets both flags and leaves the button not held.
        if (e.down && !mouseHeld[e.button]) mouseDown[e.button] = true;
        if (!e.down && mouseHeld[e.button]) mouseUp[e.button] = true;
        mouseHeld[e.button] = e.down;
    }
    buttonEvents_.clear();

    for (const auto& e : keyEvents_) {
        // Key repeats sent while the key is held are dropped here, so GetKeyDown is true only for
        // the first press.
        if (e.down && !Has(held_, e.key)) {
            held_.push_back(e.key);
            down_.push_back(e.key);
        } else if (!e.down && Has(held_, e.key)) {
            std::erase(held_, e.key);
            up_.push_back(e.key);
        }
    }
    keyEvents_.clear();
}

void Input::EndFrame() {}

}  // namespace platform
