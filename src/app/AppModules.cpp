#include "app/AppModules.h"

#include "app/AppTypes.h"
#include "capture/GallerySaveNotification.h"
#include "content/VideoDownloadHook.h"
#include "platform/ar/ArSession.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/ui/UiSystem.h"

namespace kestrel {

void RegisterModuleNames() {
    RegisterAllTypes(platform::TypeRegistry::Instance());
    // Subsystems that reach one built on them through a hook.
    TesselKit::ConnectVideoDownloads();
    TesselKit::ConnectGallerySaveNotification();
    platform::ArSession::RegisterScriptSteps();
#ifndef KESTREL_WITHOUT_render
    RegisterRenderNames();
#endif
}

void InstallModules(platform::Engine& engine, const RunOptions& options) {
    RegisterModuleNames();
    // Pointer events, canvas layout and the OnGUI overlay.
    platform::UiSystem::Install(engine);
    // Card events from the tracker and the card script steps.
    platform::ArSession::Install(engine);
    SetupAudio(engine, options);
    SetupGyro(engine, options);
#ifndef KESTREL_WITHOUT_render
    SetupRendering(engine, options);
#endif
#ifndef KESTREL_WITHOUT_tracking
    SetupTracking(engine, options);
#endif
}

WindowRun WindowLoop() {
#ifndef KESTREL_WITHOUT_render
    return RunWindowed;
#else
    return {};
#endif
}

}  // namespace kestrel
