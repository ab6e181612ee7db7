/*
 * Gathers what the app is built from: the names that modules register, the modules put on an
 * engine, and the window loop. RegisterModuleNames works without an engine, so commands and the
 * help text can use it; InstallModules needs one. The KESTREL_WITHOUT_ switches drop a part's
 * registration and its setup together, so a new optional part needs its guard in both places.
 */
#include "app/AppModules.h"

#include "app/AppTypes.h"
#include "app/Command.h"
#include "capture/GallerySaveNotification.h"
#include "content/VideoDownloadHook.h"
#include "platform/analytics/Messaging.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorController.h"
#include "platform/ar/ArSession.h"
#include "platform/audio/AudioClip.h"
#include "platform/capture/MicrophoneStep.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/device/Permissions.h"
#include "platform/gyro/Gyroscope.h"
#include "platform/ui/UiSystem.h"
#include "platform/video/VideoClip.h"

namespace kestrel {

void RegisterAllCommands() {
    RegisterModelCommand();
    RegisterPrefsCommand();
#ifndef KESTREL_WITHOUT_rtl
    RegisterRtlCommand();
#endif
    RegisterThumbnailCommand();
#ifndef KESTREL_WITHOUT_tracking
    RegisterTrackCommand();
#endif
}

// Main, the help text and InstallModules each call this, so whatever is added here must bear being
// run more than once in a process.
void RegisterModuleNames() {
    RegisterAllTypes(platform::TypeRegistry::Instance());
    // Subsystems that reach one built on them through a hook.
    TesselKit::ConnectVideoDownloads();
    TesselKit::ConnectGallerySaveNotification();
    RegisterAllCommands();
    // Asset loaders by file type.
    platform::RegisterAudioLoaders();
    platform::AnimationClip::RegisterLoader();
    platform::AnimatorController::RegisterLoader();
    platform::RegisterVideo();
    // Script steps.
    platform::ArSession::RegisterScriptSteps();
    platform::Gyroscope::RegisterScriptStep();
    platform::Permissions::RegisterScriptStep();
    platform::Messaging::RegisterScriptStep();
    platform::RegisterMicrophoneStep();
#ifndef KESTREL_WITHOUT_render
    RegisterRenderNames();
#endif
}

void InstallModules(platform::Engine& engine, const RunOptions& options) {
    // Repeated here so that an engine set up without going through Main has the names too.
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
    // The empty function makes Run choose the headless path, even when there is a display.
    return {};
#endif
}

}  // namespace kestrel
