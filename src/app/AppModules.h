#pragma once
// The modules of a run, assembled in one place. The engine installs none by itself: the order
// below is the order in which their per-frame work runs within each frame stage.
#include "app/App.h"

namespace kestrel {

// Everything modules make known by name before a setting, script or scene is read (component
// types, script steps, asset loaders). Safe to call again.
void RegisterModuleNames();

// The modules of a run on a new engine, before the start scene loads.
void InstallModules(platform::Engine& engine, const RunOptions& options);

// The windowed frame loop; empty when the app is built without a renderer.
WindowRun WindowLoop();

// One setup per module that depends on the run's options (one file each in src/app).
void SetupAudio(platform::Engine& engine, const RunOptions& options);
void SetupGyro(platform::Engine& engine, const RunOptions& options);
void SetupRendering(platform::Engine& engine, const RunOptions& options);
void SetupTracking(platform::Engine& engine, const RunOptions& options);
int RunWindowed(platform::Engine& engine, const RunOptions& options);
void RegisterRenderNames();

}  // namespace kestrel
