#pragma once
// Input of the current frame: touches, mouse buttons and position, keys.
// A backend (window, script) feeds events; the engine turns them into per-frame state.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Vector2.h"

namespace platform {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    float deltaTime = 0;
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

enum class KeyCode {
    None = 0, Escape, Space, Return, Backspace, Tab, LeftArrow, RightArrow, UpArrow, DownArrow,
    A = 'a', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0 = 1000, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
};

// Parses "escape", "space", "a" ... ; KeyCode::None when unknown.
KeyCode KeyFromName(std::string_view name);

class Input {
public:
    // --- per-frame queries (static facade over the current engine) ---
    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    static bool touchSupported();
    static Vector2 mousePosition();
    // Wheel turns of this frame: y up (away from the user) is positive.
    static Vector2 mouseScrollDelta();
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKeyDown();
    // Mouse presses also appear as a touch with finger id -1 when this is on (desktop).
    static bool simulateTouchWithMouse;

    // --- backend side: events of the coming frame ---
    void QueueTouch(int fingerId, TouchPhase phase, Vector2 position);
    void QueueMouseButton(int button, bool down);
    void QueueMouseMove(Vector2 position);
    void QueueKey(KeyCode key, bool down);
    void QueueScroll(Vector2 delta);

    // Engine: turns queued events into this frame's state / clears per-frame flags.
    void BeginFrame();
    void EndFrame();

    // Instance state (the facade reads the current engine's).
    std::vector<Touch> touchList;
    Vector2 mouse;
    Vector2 scroll;
    bool mouseHeld[3] = {false, false, false};
    bool mouseDown[3] = {false, false, false};
    bool mouseUp[3] = {false, false, false};

private:
    struct TouchEvent { int fingerId; TouchPhase phase; Vector2 position; };
    struct ButtonEvent { int button; bool down; };
    struct KeyEvent { KeyCode key; bool down; };
    std::vector<TouchEvent> touchEvents_;
    std::vector<ButtonEvent> buttonEvents_;
    std::vector<KeyEvent> keyEvents_;
    bool mouseMoved_ = false;
    Vector2 queuedScroll_;
    Vector2 queuedMouse_;
    std::vector<KeyCode> held_, down_, up_;
    double lastTapTime_ = -1;
    Vector2 lastTapPos_;
    int tapCount_ = 0;
};

}  // namespace platform
