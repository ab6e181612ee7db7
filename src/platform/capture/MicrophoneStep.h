#pragma once
// The "microphone" script step: plays a sound file into the headless microphone.

namespace platform {

// Safe to call again.
void RegisterMicrophoneStep();

}  // namespace platform
