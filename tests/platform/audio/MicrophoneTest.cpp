/*
 * Records from the null device, whose position moves as engine frames run, so no hardware or real
 * time is involved. A test starts a recording, steps frames and compares position and clip
 * contents with rate × frames / 60. Where the contents matter, a test signal, a function of time
 * in seconds, supplies the samples. The last test feeds the recorded clip to an audio source and
 * checks who hears it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "AudioTestSupport.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Microphone.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"

using namespace platform;

namespace {

class MicrophoneTest : public ::testing::Test {
protected:
    Engine engine{Engine::Options{1.f / 60.f}};
};

TEST_F(MicrophoneTest, TheNullDeviceHasOneMicrophone) {
    EXPECT_EQ(Microphone::devices(), (std::vector<std::string>{"Null Microphone"}));
    // Starting from 0 shows that the call wrote both limits. They are the bounds that Start later
    // brings rates into.
    int lo = 0, hi = 0;
    Microphone::GetDeviceCaps("", lo, hi);
    EXPECT_EQ(lo, 8000);
    EXPECT_EQ(hi, 48000);
}

TEST_F(MicrophoneTest, ThePositionAdvancesWithTheFramesAndWrapsWhenLooping) {
    auto clip = Microphone::Start("", true, 1, 16000);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 16000);
    EXPECT_EQ(clip->samples(), 16000);
    EXPECT_TRUE(Microphone::IsRecording(""));
    EXPECT_TRUE(Microphone::IsRecording("Null Microphone")) << "the default is the first device";
    EXPECT_EQ(Microphone::GetPosition(""), 0);
    engine.Frame();
    EXPECT_EQ(Microphone::GetPosition(""), 266);  // 16000 / 60, the rest carried over
    // Three frames make exactly 800. Dropping the fraction every frame would give 3 × 266 = 798.
    engine.RunFrames(2);
    EXPECT_EQ(Microphone::GetPosition(""), 800);
    // 61 frames are 16266.67 samples; less one clip of 16000, the position is 266 again.
    engine.RunFrames(58);  // 61 frames: one second and one frame
    EXPECT_EQ(Microphone::GetPosition(""), 266);
    EXPECT_TRUE(Microphone::IsRecording(""));
    Microphone::End("");
    EXPECT_FALSE(Microphone::IsRecording(""));
    EXPECT_EQ(Microphone::GetPosition(""), 0);
}

TEST_F(MicrophoneTest, WithoutLoopTheRecordingEndsWhenTheClipIsFull) {
    // The signal's value is its own time, so each sample tells when it was recorded. Wrapping
    // would have put about 1.0 at the front instead of 0.
    Microphone::SetTestSignal([](double t) { return static_cast<float>(t); });
    auto clip = Microphone::Start("", false, 1, 8000);
    ASSERT_TRUE(clip);
    // 59 frames give 7866 of the 8000 samples, so the clip is not yet full; the next two frames
    // take it past the end.
    engine.RunFrames(59);
    EXPECT_TRUE(Microphone::IsRecording(""));
    engine.RunFrames(2);
    EXPECT_FALSE(Microphone::IsRecording(""));
    // Filled once to the end, not wrapped over.
    EXPECT_NEAR(clip->data().front(), 0.f, 1e-6);
    EXPECT_NEAR(clip->data().back(), 7999 / 8000.f, 1e-6);
}

TEST_F(MicrophoneTest, TheTestSignalIsRecordedSampleForSample) {
    Microphone::SetTestSignal(
        [](double t) { return 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * t)); });
    auto clip = Microphone::Start("Null Microphone", true, 2, 44100);
    // 44100 / 60 is 735 samples a frame, so 30 frames give 22050 without a fraction, well inside
    // the two-second clip.
    engine.RunFrames(30);
    const int n = Microphone::GetPosition("");
    EXPECT_EQ(n, 22050);
    // A step of 97 checks 228 samples spread over the whole recording.
    for (int i = 0; i < n; i += 97)
        ASSERT_NEAR(clip->data()[static_cast<std::size_t>(i)], 0.5 * std::sin(2 * std::numbers::pi * 440 * i / 44100.0),
                    1e-5)
            << i;
    EXPECT_EQ(clip->data()[static_cast<std::size_t>(n)], 0.f) << "nothing written ahead of the position";
}

TEST_F(MicrophoneTest, RatesAndLengthsOutOfRangeAreBroughtIntoRange) {
    // The recorder asks for 480000 samples per second for 60 s.
    auto clip = Microphone::Start("", true, 60, 480000);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frequency(), 48000);
    EXPECT_EQ(clip->samples(), 60 * 48000);
    // Starts again without ending the first recording. A length of 0 s becomes 1 s and 100 Hz
    // becomes 8000, hence 8000 samples.
    auto small = Microphone::Start("", true, 0, 100);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->frequency(), 8000);
    EXPECT_EQ(small->samples(), 8000);
}

TEST_F(MicrophoneTest, AnUnknownMicrophoneGivesAWarningAndNoClip) {
    ScopedLogCapture log;
    EXPECT_EQ(Microphone::Start("Studio Mic", true, 1, 16000), nullptr);
    // Must hold before the first warning is indexed below.
    ASSERT_EQ(log->Texts(LogLevel::Warning).size(), 1u);
    EXPECT_NE(log->Texts(LogLevel::Warning)[0].find("Studio Mic"), std::string::npos);
    EXPECT_FALSE(Microphone::IsRecording("Studio Mic"));
}

// The recorder's road: the microphone's clip plays, looping, on a source whose sound goes to a
// tap only, starting at the microphone's position.
TEST_F(MicrophoneTest, AMicrophoneClipPlayedThroughATapIsRecordedButNotHeard) {
    Microphone::SetTestSignal([](double) { return 0.25f; });
    auto* source = SceneObject::Create("recorder")->AddComponent<AudioSource>();
    audiotest::TapLog recorded, heard;
    AudioSystem::Get().AddTap(heard.Tap());
    auto clip = Microphone::Start("", true, 60, 48000);
    // One frame puts the microphone at sample 800, so the source does not start at 0.
    engine.Frame();
    ASSERT_GT(Microphone::GetPosition(""), 0);
    source->clip = clip;
    source->SetTimeSamples(Microphone::GetPosition(""));
    source->loop = true;
    source->Play();
    // Added before the next frame so that it receives all five blocks. The source reads samples
    // the microphone writes in that same frame; reading them too early would give zeros and fail
    // the audible count.
    source->AddTap(recorded.Tap(), /*takeFromMix=*/true);
    engine.RunFrames(5);
    EXPECT_EQ(recorded.Frames(), 5u * 800);
    EXPECT_EQ(recorded.AudibleFrames(), recorded.Frames());
    EXPECT_FLOAT_EQ(recorded.samples[0], 0.25f);
    EXPECT_EQ(heard.AudibleFrames(), 0u);
}

}  // namespace
