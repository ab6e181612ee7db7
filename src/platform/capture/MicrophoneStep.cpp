// The "microphone" script step: {"microphone": "voice.wav"} makes the headless microphone record
// that file (from its start at each Start, silence after its end); "" records silence again.
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Microphone.h"
#include "platform/capture/MicrophoneStep.h"
#include "platform/script/ScriptRunner.h"

namespace platform {
namespace {

void Validate(const nlohmann::json& step) {
    if (!step["microphone"].is_string())
        throw ScriptError("microphone takes the name of a WAV or Ogg file (\"\" for silence)");
}

int Run(const nlohmann::json& step, ScriptRunner&) {
    // Validate has already checked that the value is a string, so get does not meet another type
    // here.
    const std::string file = step["microphone"].get<std::string>();
    if (file.empty()) {
        Microphone::SetTestSignal(nullptr);
        return 0;
    }
    std::shared_ptr<AudioClip> clip = AudioClip::LoadFile(file);
    // A clip that loads but holds no samples counts as unreadable too, so the step fails here
    // instead of recording silence.
    if (!clip || clip->samples() <= 0) throw ScriptError("microphone: cannot read the sound file " + file);
    const std::vector<float>& data = clip->data();
    // Shared ownership lets the signal function keep the mixed samples after this step and its
    // clip are gone.
    auto mono = std::make_shared<std::vector<float>>(static_cast<std::size_t>(clip->samples()));
    const int ch = clip->channels();
    for (std::size_t i = 0; i < mono->size(); ++i) {
        float sum = 0;
        // Samples are interleaved, so frame i starts at i * ch. A stereo pair of 0.2 and 0.6
        // becomes 0.4.
        for (int c = 0; c < ch; ++c) sum += data[i * ch + c];
        (*mono)[i] = sum / static_cast<float>(ch);
    }
    const double rate = clip->frequency();
    Microphone::SetTestSignal([mono, rate](double seconds) {
        // Truncates to the sample in progress: at 48000 Hz, 0.5 s reads sample 24000. Times
        // outside the clip give silence.
        const auto i = static_cast<long long>(seconds * rate);
        return i >= 0 && i < static_cast<long long>(mono->size()) ? (*mono)[static_cast<std::size_t>(i)] : 0.f;
    });
    return 0;
}

}  // namespace

void RegisterMicrophoneStep() { ScriptRunner::RegisterStep("microphone", Validate, Run); }

}  // namespace platform
