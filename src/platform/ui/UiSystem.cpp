/*
 * Ties the UI to an engine's frame: Install adds hooks that process pointer events, rebuild canvas
 * layout and run the OnGUI overlay. Two static maps keyed by engine address remember which engines
 * are installed and which fallback event system belongs to each. FallbackEventSystem serves only
 * engines that went through Install, because that is where the shutdown handler clearing both maps
 * is added.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Gui.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/UiTypes.h"

namespace platform {
namespace {

// The event system of each engine that has no scene one; made on first use.
std::map<const Engine*, std::unique_ptr<SceneObject>>& Fallbacks() {
    static std::map<const Engine*, std::unique_ptr<SceneObject>> fallbacks;
    return fallbacks;
}

std::map<const Engine*, bool>& Installed() {
    static std::map<const Engine*, bool> installed;
    return installed;
}

void InstallScreenPoints() {
    // The wrapper captures the function installed before it, so a second run would wrap the
    // wrapper; the flag keeps the chain one level deep.
    static bool done = false;
    if (done) return;
    done = true;
    // Colliders may have been given their screen points already: keep that for objects that are
    // not UI elements.
    auto previous = ScriptRunner::screenPointOf;
    ScriptRunner::screenPointOf = [previous](SceneObject& o) -> std::optional<Vector2> {
        if (auto* rt = dynamic_cast<RectTransform*>(&o.transform()); rt && rt->canvas())
            if (auto r = RectTransformUtility::ScreenRectOf(*rt)) return r->center();
        return previous ? previous(o) : std::nullopt;
    };
}

}  // namespace

void UiSystem::RegisterTypes() { RegisterUiTypes(TypeRegistry::Instance()); }

void UiSystem::Install(Engine& engine) {
    RegisterTypes();
    InstallScreenPoints();
    if (Installed().count(&engine)) return;
    Installed()[&engine] = true;
    engine.AddHook(FrameStage::Input, [] {
        if (EventSystem* es = EventSystem::current()) es->Process();
    });
    engine.AddHook(FrameStage::Layout, [] { UpdateCanvases(); });
    engine.AddHook(FrameStage::Gui, [e = &engine] { RunOverlay(*e); });
    const Engine* key = &engine;
    // Both entries are erased by address, so a later engine created at the same address is
    // installed anew and gets its own event system.
    engine.AtShutdown([key] {
        Fallbacks().erase(key);
        Installed().erase(key);
    });
}

EventSystem* UiSystem::FallbackEventSystem() {
    if (!Engine::HasCurrent()) return nullptr;
    const Engine* key = &Engine::Current();
    // Refusing an engine that is not installed also stops the fallback from being created again
    // once the shutdown handler has run.
    if (!Installed().count(key)) return nullptr;
    auto& slot = Fallbacks()[key];
    if (!slot) {
        slot = SceneObject::CreateDetached("EventSystem");
        slot->AddComponent<EventSystem>();
    }
    return slot->GetComponent<EventSystem>();
}

void UiSystem::RunOverlay(Engine& engine) {
    // The list is a copy, so sorting leaves the engine's own order alone. Equal depths keep that
    // order because the sort is stable.
    std::vector<Component*> list = engine.GuiComponents();
    if (list.empty()) return;
    // Lower depth draws later, on top.
    std::stable_sort(list.begin(), list.end(), [](Component* a, Component* b) { return a->guiDepth > b->guiDepth; });
    Gui& gui = Gui::Current();
    gui.BeginFrame();
    for (Component* c : list) {
        // Tested just before each call, since an earlier OnGUI may have disabled this component.
        if (!c->isActiveAndEnabled()) continue;
        gui.SetDepth(c->guiDepth);
        c->OnGUI(gui);
    }
    gui.EndFrame();
}

void UiSystem::UpdateCanvases() {
    // Iterating over a copy keeps the loop valid if a rebuild enables or disables a canvas.
    const std::vector<Canvas*> canvases = Canvas::AllEnabled();
    for (Canvas* c : canvases) {
        if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        if (RectTransform* rt = c->rectTransform()) LayoutRebuilder::ForceRebuildLayoutImmediate(*rt);
    }
}

}  // namespace platform
