// Sound at start-up: clip loaders and the audio component types for scene files; a real sound
// device for windowed runs (headless runs mix on the null device when a source first plays).
#include <cstdlib>

#include "app/AppModules.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"

namespace kestrel {

void SetupAudio(platform::Engine& engine, const RunOptions& options) {
    platform::RegisterAudio();
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool windowed = !options.headless && ((display && *display) || (wayland && *wayland));
    if (windowed) platform::AudioSystem::Attach(engine, platform::AudioDeviceKind::Sdl);
}

}  // namespace kestrel
