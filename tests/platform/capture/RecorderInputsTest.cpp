// The recorder fed by a running engine: cameras drawn into the recording, the mixer's sound,
// the engine's clock; and the script step that plays a file as the microphone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Microphone.h"
#include "platform/capture/MicrophoneStep.h"
#include "platform/capture/AudioInput.h"
#include "platform/capture/CameraInput.h"
#include "platform/capture/MediaProbe.h"
#include "platform/capture/Mp4Recorder.h"
#include "platform/capture/RecordingClock.h"
#include "platform/render/RenderFixture.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/Image.h"
#include "support/Wav.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

// A mono 330 Hz sine at 48 kHz. Tone(1.0, 0.6f) gives 48000 samples with an RMS of 0.6 / sqrt(2),
// about 0.42, well above the 0.2 that the tests ask of a recorded tone.
std::shared_ptr<AudioClip> Tone(double seconds, float amplitude) {
    const int n = static_cast<int>(seconds * 48000);
    auto clip = AudioClip::Create("tone", n, 1, 48000);
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = amplitude * std::sin(2 * 3.14159265 * 330 * i / 48000.0);
    clip->SetData(v, 0);
    return clip;
}

// Takes the samples in [from, to). The end is clamped to the data, and an empty range gives 0
// instead of dividing by zero, which reads the same as silence.
double Rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double sum = 0;
    to = std::min(to, s.size());
    for (std::size_t i = from; i < to; ++i) sum += s[i] * s[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

// The folder is named after the process id, so test processes running side by side do not delete
// each other's recordings. When the base fixture skips the test, SetUp returns early and folder
// stays an empty path.
class RecorderInputsTest : public render_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) return;
        folder = fs::temp_directory_path() / ("kestrel-inputs-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        settings.width = kWidth;
        settings.height = kHeight;
    }
    void TearDown() override {
        fs::remove_all(folder);
        RenderTest::TearDown();
    }

    // Blocks until the file is complete, so the probes read a finished recording. A failure is
    // reported with EXPECT, and the path is returned even then. Each test disposes its inputs
    // first, so nothing feeds the recorder any more.
    std::string Finish(const std::shared_ptr<Mp4Recorder>& rec) {
        auto finish = rec->FinishWriting();
        finish->Wait();
        EXPECT_TRUE(finish->ok()) << finish->error();
        return finish->path();
    }

    fs::path folder;
    RecorderSettings settings;
};

TEST_F(RecorderInputsTest, TheCaptureCamerasAreRecordedWithoutTheInterface) {
    Camera* cam = MakeCamera("Main Camera", Vector3(0, 0, -10), Color(1, 0, 0, 1));
    Canvas* canvas = MakeOverlayCanvas();
    // The green panel lies over the centre of the red picture, so the centre colour alone tells
    // whether the interface got into the recording.
    MakeElement(*canvas, "Panel", Vector2(80, 60), Vector2(160, 120))->AddComponent<Image>()->color = Color(0, 1, 0, 1);

    struct Case {
        const char* name;
        std::vector<Camera*> cameras;
        std::vector<int> expected;  // centre colour
    };
    const Case cases[] = {
        {"the cameras of the list", {cam}, {255, 0, 0}},
        {"no list: the screen as drawn", {}, {0, 255, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Recorder and clock are new for each case, so the second case starts from time zero again
        // and the same count of frames holds.
        auto rec = Mp4Recorder::Create(settings, nullptr, folder);
        ASSERT_TRUE(rec);
        auto clock = std::make_shared<EngineClock>();
        CameraInput input(rec, clock, c.cameras);
        // Made between frames, the clock reads 1/60 s in the next one: frames at 1/60 .. 5/60 s
        // fall on the ticks 0, 1 and 2 of 30 fps.
        engine.RunFrames(5);
        input.Dispose();
        EXPECT_EQ(input.framesRecorded(), 3) << "every other frame of a 60 fps loop";
        const auto colour = mediaprobe::CentreColour(Finish(rec));
        ASSERT_EQ(colour.size(), 3u);
        // Video coding shifts colours a little; a margin of 24 in 255 allows for that and still
        // tells red from green.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(colour[i], c.expected[i], 24) << "channel " << i;
    }
}

// Fixed steps of 1/60 s: 180 frames make 3 s of video and 3 s of the mixer's sound, however long
// the machine takes for them.
TEST_F(RecorderInputsTest, AHeadlessRunIsStampedByTheEngineClock) {
    MakeCamera("Main Camera", Vector3(0, 0, -10), Color(0, 0, 1, 1));
    SceneObject* speaker = SceneObject::Create("Speaker");
    auto* source = speaker->AddComponent<AudioSource>();
    source->clip = Tone(1.0, 0.6f);
    engine.Frame();

    auto rec = Mp4Recorder::Create(settings, nullptr, folder);
    ASSERT_TRUE(rec);
    auto clock = std::make_shared<EngineClock>();
    CameraInput camera(rec, clock, {Camera::main()});
    AudioInput audio(rec, clock);
    // The frames stamped 1/60 .. 179/60 s (a recording started at the end of a frame sees that
    // frame as 0 s; this one starts between frames).
    engine.RunFrames(59);   // 1 s of silence
    // The frames so far end at 59/60 s, so the first one with sound is stamped 60/60 s. The clip
    // lasts 1 s, which puts the end of the tone at 2 s.
    source->Play();         // then 1 s of tone
    engine.RunFrames(120);  // and 1 s of silence again
    camera.Dispose();
    audio.Dispose();
    const std::string file = Finish(rec);

    const auto probe = mediaprobe::Probe(file);
    const auto* v = mediaprobe::Stream(probe, "video");
    const auto* a = mediaprobe::Stream(probe, "audio");
    ASSERT_TRUE(v && a);
    // The last stamp, 179/60 s, falls on tick 89 of 30 fps, so ticks 0 to 89 give 90 frames. The
    // probe reports this count and the sample rate as strings, but the channels as a number.
    EXPECT_EQ((*v)["nb_frames"], "90");
    EXPECT_NEAR(mediaprobe::Number(*v, "duration"), 3.0, 1e-3);
    EXPECT_EQ((*a)["sample_rate"], std::to_string(AudioSystem::kSampleRate));
    EXPECT_EQ((*a)["channels"], AudioSystem::kChannels);
    EXPECT_NEAR(mediaprobe::Number(*a, "duration"), 3.0, 0.05);
    const auto sound = mediaprobe::Sound(file);
    // Each window keeps 0.1 s away from the edges of the tone. At 48 kHz, samples 4800 to 43200
    // are 0.1 to 0.9 s, 52800 to 91200 are 1.1 to 1.9 s, and 100800 to 139200 are 2.1 to 2.9 s.
    EXPECT_LT(Rms(sound, 4800, 43200), 0.01) << "silence before the tone";
    EXPECT_GT(Rms(sound, 52800, 91200), 0.2) << "the tone from 1 s to 2 s";
    EXPECT_LT(Rms(sound, 100800, 139200), 0.01) << "silence after it";
}

TEST_F(RecorderInputsTest, AMutedSourceIsRecordedButNotHeard) {
    SceneObject* mic = SceneObject::Create("Mic");
    auto* source = mic->AddComponent<AudioSource>();
    source->clip = Tone(2.0, 0.6f);
    source->loop = true;
    engine.Frame();
    double heard = 0;
    // Keeps the loudest sample of the mixer's output over all channels. It writes to the local
    // variable by reference, so the tap must not stay registered after the test ends.
    const int tap = AudioSystem::Get().AddTap([&](const AudioBlock& b) {
        for (int i = 0; i < b.frames * b.channels; ++i) heard = std::max(heard, static_cast<double>(std::fabs(b.samples[i])));
    });
    RecorderSettings s = settings;
    s.channelCount = 1;
    auto rec = Mp4Recorder::Create(s, nullptr, folder);
    ASSERT_TRUE(rec);
    auto clock = std::make_shared<EngineClock>();
    AudioInput audio(rec, clock, *source, true);
    source->Play();
    engine.RunFrames(60);
    audio.Dispose();
    AudioSystem::Get().RemoveTap(tap);
    EXPECT_LT(heard, 1e-6) << "the listener hears nothing";
    const std::string file = Finish(rec);
    const auto probe = mediaprobe::Probe(file);
    const auto* a = mediaprobe::Stream(probe, "audio");
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)["channels"], 1);
    EXPECT_GT(Rms(mediaprobe::Sound(file), 4800, 43200), 0.2) << "the recording has it";
}

TEST_F(RecorderInputsTest, TheMicrophoneStepPlaysAFileAsTheMicrophone) {
    // SetUp only removes the folder, so it has to be made before the file can be written. The ramp
    // peaks at 799 * 40 = 31960, which still fits 16 bits.
    fs::create_directories(folder);
    const fs::path wav = folder / "voice.wav";
    // 16-bit mono PCM, 8 kHz: a ramp the microphone must return.
    kestrel_test::WriteMonoWav(wav, 8000, 800, [](int i) { return static_cast<std::int16_t>(i * 40); });
    RegisterMicrophoneStep();
    ScriptRunner runner(engine);
    runner.Load(nlohmann::json::array({{{"microphone", wav.string()}}}));
    runner.BeforeFrame();
    auto clip = Microphone::Start("", false, 1, 8000);
    ASSERT_TRUE(clip);
    engine.RunFrames(12);  // 0.2 s: more than the file holds
    Microphone::End("");
    std::vector<float> got(static_cast<std::size_t>(clip->samples()));
    clip->GetData(got, 0);
    // File and microphone both run at 8 kHz, so index i of the clip is sample i of the file:
    // got[100] is 4000 / 32768, about 0.122.
    EXPECT_NEAR(got[100], 100 * 40 / 32768.0, 1e-3);
    EXPECT_NEAR(got[700], 700 * 40 / 32768.0, 1e-3);
    // 0.2 s at 8 kHz are 1600 samples, so index 900 lies past the file's 800 but still within the
    // time recorded.
    EXPECT_EQ(got[900], 0.f) << "silence after the file's end";

    ScriptRunner bad(engine);
    bad.Load(nlohmann::json::array({{{"microphone", (folder / "missing.wav").string()}}}));
    // A missing file shows up only when the step runs, while a value of the wrong type is already
    // refused by Load.
    EXPECT_THROW(bad.BeforeFrame(), ScriptError);
    EXPECT_THROW(ScriptRunner(engine).Load(nlohmann::json::array({{{"microphone", 3}}})), ScriptError);
    // The test signal is shared by the whole process and would otherwise carry over into later
    // tests.
    Microphone::SetTestSignal(nullptr);
}

}  // namespace
