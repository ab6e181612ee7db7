#pragma once
// The press rule for colliders: a primary pointer going down (mouse button 0, or a touch
// beginning while no pointer is pressed) casts a ray from Camera::main through the point; the
// nearest non-trigger collider hit gets OnPress() on every component of its object. While
// held, each time the pointer moves off that object (its ray no longer hits it first),
// OnDragOff() is sent; moving back on sends nothing. When the pointer is let go, OnRelease()
// goes to the object the press started on, wherever the pointer is (a move off in the
// release frame sends OnDragOff() first). Components keep their own armed flag.
// A pointer that goes down over a UI element presses nothing.
#include <functional>
#include <optional>

#include "platform/core/Ref.h"
#include "platform/math/Vector2.h"

namespace platform {

class Camera;
class Input;
class SceneObject;

class PressInput {
public:
    PressInput();

    // Whether a screen point lies over an interface element; unset, any raycast target of the
    // UI under the point counts (UiRaycaster).
    static std::function<bool(Vector2)> isOverUi;

    // Once per frame, after input is gathered.
    void Update(const Input& input);

    // The object of the current press; null when nothing is pressed.
    SceneObject* pressed() const { return pressed_.get(); }
    // The object whose collider the ray from Camera::main through a screen point hits first.
    static SceneObject* ObjectAt(Vector2 screenPoint);

private:
    enum class Source { None, Mouse, Touch };
    struct Pointer {
        Vector2 position;
        bool released = false;
    };
    std::optional<Pointer> Tracked(const Input& input) const;
    void Begin(Source source, int finger, Vector2 position);
    void Follow(Vector2 position);
    void Release();

    Source source_ = Source::None;
    int finger_ = 0;
    Ref<SceneObject> pressed_;
    bool over_ = false;
};

// Installs the engine's world-side hooks once (ScriptRunner::screenPointOf for objects with
// colliders or renderers). Called when an engine is made.
void InstallWorldHooks();

}  // namespace platform
