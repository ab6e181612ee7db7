#pragma once
// For tests that make their own engine: the modules that every run of the app installs and that
// need no device (the app's own list is src/app/AppModules.cpp). The engine alone has none.
#include "platform/ar/ArSession.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiSystem.h"

namespace kestrel_test {

// Pointer events, canvas layout and the OnGUI overlay; card events and the card script steps.
inline void InstallModules(platform::Engine& engine) {
    platform::UiSystem::Install(engine);
    platform::ArSession::Install(engine);
}

// As a fixture member declared right after the engine: `kestrel_test::Modules modules{engine};`
struct Modules {
    explicit Modules(platform::Engine& engine) { InstallModules(engine); }
};

}  // namespace kestrel_test
