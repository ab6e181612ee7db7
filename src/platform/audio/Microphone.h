#pragma once
// Recording from a microphone into a clip. An empty device name means the default microphone.
// The clip fills as the frames pass: with the SDL device from the sound hardware, with the
// null device with silence or a test signal, as many samples as the frame's time holds.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"

namespace platform {

class Microphone {
public:
    static std::vector<std::string> devices();
    // Starts recording into a new mono clip of `lengthSec` seconds at `frequency` (brought into
    // 8000..48000 Hz; the length into 1 s..the clip size limit). With `loop` the recording
    // wraps around the clip; without, it ends when the clip is full. Restarts a device that is
    // already recording. Null, with a warning line, when the microphone cannot be opened.
    static std::shared_ptr<AudioClip> Start(const std::string& deviceName, bool loop, int lengthSec, int frequency);
    static void End(const std::string& deviceName);
    static bool IsRecording(const std::string& deviceName);
    // The sample of the clip the next captured sample goes to (0 when not recording).
    static int GetPosition(const std::string& deviceName);
    static void GetDeviceCaps(const std::string& deviceName, int& minFreq, int& maxFreq);
    // What the null device's microphone records from the next Start on (empty: silence).
    static void SetTestSignal(TestSignal signal);
};

}  // namespace platform
