#pragma once
// The UI's place in the engine's frame: pointer events right after input, canvases and layout
// brought up to date after LateUpdate (before drawing), the OnGUI overlay after rendering.
namespace platform {

class Engine;
class EventSystem;

class UiSystem {
public:
    // Called by the app's start-up for each engine (again on the same engine: no effect). Also
    // registers the UI component types and gives scripted runs the screen points of UI elements.
    static void Install(Engine& engine);
    // The event system used when no scene holds one (made on first use, one per engine).
    static EventSystem* FallbackEventSystem();
    // Screen size, positions and layout of every canvas; runs every frame, callable any time.
    static void UpdateCanvases();
    // OnGUI of every active component, lowest depth last (drawn on top).
    static void RunOverlay(Engine& engine);
    // Makes every UI type known by name to scene files (idempotent).
    static void RegisterTypes();
};

}  // namespace platform
