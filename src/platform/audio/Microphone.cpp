/*
 * Forwards microphone calls to the current engine's mixer, which holds the recordings. Going
 * through AudioSystem::Get means that even a query attaches a mixer with the null device when the
 * engine has none.
 */
#include "platform/audio/Microphone.h"

#include "platform/audio/AudioSystem.h"

namespace platform {

std::vector<std::string> Microphone::devices() { return AudioSystem::Get().MicrophoneDevices(); }

std::shared_ptr<AudioClip> Microphone::Start(const std::string& deviceName, bool loop, int lengthSec, int frequency) {
    return AudioSystem::Get().StartMicrophone(deviceName, loop, lengthSec, frequency);
}

void Microphone::End(const std::string& deviceName) { AudioSystem::Get().EndMicrophone(deviceName); }

bool Microphone::IsRecording(const std::string& deviceName) {
    return AudioSystem::Get().IsMicrophoneRecording(deviceName);
}

int Microphone::GetPosition(const std::string& deviceName) {
    return AudioSystem::Get().MicrophonePosition(deviceName);
}

// Reports the mixer's fixed limits whatever the device name, without needing a mixer.
void Microphone::GetDeviceCaps(const std::string&, int& minFreq, int& maxFreq) {
    minFreq = AudioSystem::kMinMicrophoneFrequency;
    maxFreq = AudioSystem::kMaxMicrophoneFrequency;
}

void Microphone::SetTestSignal(TestSignal signal) { AudioSystem::Get().device().SetTestSignal(std::move(signal)); }

}  // namespace platform
