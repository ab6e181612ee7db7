/*
 * Plays known signals through the mixer and checks the samples that come out, using taps that
 * record blocks of the mix, of one source or of one listener. Time moves only when a test runs
 * engine frames; at 60 frames a second and 48 kHz each one yields 800 stereo frames, the number
 * behind most of the counts. Tests that compare several cases clear the log first, so that the
 * figures describe the current case alone.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSettings.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

using namespace platform;
using audiotest::Constant;
using audiotest::TapLog;

namespace {

class AudioMixerTest : public ::testing::Test {
protected:
    // Members are built in this order, so the engine exists before the source's scene object is
    // created. The tap on the whole mix is added later, in SetUp.
    Engine engine{Engine::Options{1.f / 60.f}};
    AudioSource* source = SceneObject::Create("speaker")->AddComponent<AudioSource>();
    TapLog heard;
    void SetUp() override { AudioSystem::Get().AddTap(heard.Tap()); }
};

TEST_F(AudioMixerTest, ASineAtHalfVolumeHasTheExpectedLevel) {
    // 1200 Hz: a whole number of periods in every 800-frame block.
    struct Case {
        const char* name;
        int clipRate;
        double tolerance;  // linear interpolation takes a little off a resampled tone
    } cases[] = {{"at the output rate", 48000, 1e-4}, {"resampled from 24 kHz", 24000, 0.01},
                 {"resampled from 44.1 kHz", 44100, 0.01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.Clear();
        source->clip = audiotest::Sine(1200, 1.0, c.clipRate);
        source->volume = 0.5f;
        source->Play();
        // 30 frames are 24000 output frames, or half a second. At 40 samples per period that is
        // 600 whole periods, so no partial wave disturbs the level.
        engine.RunFrames(30);
        source->Stop();
        ASSERT_EQ(heard.Frames(), 30u * 800);
        // A full-scale sine has a level of 1 / sqrt(2), so half volume gives about 0.3536. The
        // tolerance is a fraction of that value.
        const double expected = 0.5 / std::sqrt(2.0);
        EXPECT_NEAR(heard.Rms(0, 0, heard.Frames()), expected, expected * c.tolerance);
        EXPECT_NEAR(heard.Rms(1, 0, heard.Frames()), expected, expected * c.tolerance) << "mono on both sides";
    }
}

TEST_F(AudioMixerTest, GainIsSourceVolumeTimesListenerVolume) {
    struct Case {
        float volume, listener;
        bool mute, ignoreListener;
        float gain;
    } cases[] = {
        {1, 1, false, false, 1},     {0.5f, 1, false, false, 0.5f}, {0.5f, 0.5f, false, false, 0.25f},
        {0.5f, 0.5f, false, true, 0.5f}, {1, 1, true, false, 0},     {2, 1, false, false, 1},  // volume is kept to 0..1
        {-1, 1, false, false, 0},
    };
    source->clip = Constant(48000, 48000, 0.8f);
    source->loop = true;
    // The source is started once and loops through the cases. The settings are changed while it
    // plays and must take effect on the next engine frame.
    source->Play();
    for (const Case& c : cases) {
        source->volume = c.volume;
        source->mute = c.mute;
        source->ignoreListenerVolume = c.ignoreListener;
        AudioListener::SetVolume(c.listener);
        heard.Clear();
        engine.Frame();
        // Reads the very first sample of the new block, so a gain that faded in would fail. With
        // both volumes at 0.5 it is 0.8 * 0.25 = 0.2.
        EXPECT_FLOAT_EQ(heard.samples[0], 0.8f * c.gain)
            << c.volume << " " << c.listener << " " << c.mute << " " << c.ignoreListener;
    }
    // The listener volume has the same upper limit as the source volume: 3 is kept as 1.
    AudioListener::SetVolume(3);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
}

TEST_F(AudioMixerTest, StereoClipsKeepTheirSidesAndSourcesAdd) {
    auto stereo = AudioClip::Create("lr", 4800, 2, 48000);
    std::vector<float> values;
    for (int i = 0; i < 4800; ++i) values.insert(values.end(), {0.5f, -0.25f});
    stereo->SetData(values, 0);
    source->clip = stereo;
    source->Play();
    auto* second = SceneObject::Create("second")->AddComponent<AudioSource>();
    // The mono clip adds 0.125 to each side: 0.5 + 0.125 = 0.625 on the left and -0.25 + 0.125 =
    // -0.125 on the right.
    second->clip = Constant(4800, 48000, 0.125f);
    second->Play();
    engine.Frame();
    EXPECT_FLOAT_EQ(heard.samples[0], 0.625f);
    EXPECT_FLOAT_EQ(heard.samples[1], -0.125f);
}

TEST_F(AudioMixerTest, AResampledClipLastsItsLengthAtTheOutputRate) {
    struct Case {
        int rate;
        std::size_t frames;  // at 48 kHz
    } cases[] = {{22050, 48000}, {11025, 48000}, {96000, 48000}, {44100, 48000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        heard.Clear();
        source->clip = Constant(c.rate, c.rate, 0.5f);  // one second
        source->Play();
        // 62 frames give 49600 output frames, a little more than the 48000 the clip should last,
        // so its end falls inside the run. The silence after it is not counted as audible.
        engine.RunFrames(62);
        EXPECT_FALSE(source->isPlaying());
        EXPECT_NEAR(static_cast<double>(heard.AudibleFrames()), static_cast<double>(c.frames), 1.0);
    }
}

TEST_F(AudioMixerTest, TheTapGetsExactlyEachFramesSamplesInOrder) {
    // A ramp: every output frame has its own value, so a lost, doubled or shifted frame shows.
    source->clip = audiotest::MonoClip("ramp", 48000, 48000, [](int i) { return static_cast<float>(i) / 48000.f; });
    source->Play();
    // Some lengths don't make a whole number of samples: 0.0123 s is 590.4 and 1/144 s is 333.3.
    // The running total is compared instead of single frames, because rounding each one by itself
    // would drift. Together they use about 10204 of the ramp's 48000 frames, so the clip doesn't
    // run out.
    const float frameTimes[] = {1.f / 60, 1.f / 60, 0.01f, 0.0123f, 0.05f, 1.f / 144, 0.f, 0.1f};
    std::size_t total = 0;
    double seconds = 0;
    for (float dt : frameTimes) {
        const std::size_t before = heard.Frames();
        engine.Frame(dt);
        seconds += dt;
        const std::size_t got = heard.Frames() - before;
        total += got;
        // No frame falls behind by a whole sample, whatever the frame lengths.
        EXPECT_NEAR(static_cast<double>(total), seconds * 48000, 1.0) << dt;
    }
    ASSERT_EQ(heard.Frames(), total);
    for (std::size_t i = 0; i < total; ++i) {
        ASSERT_FLOAT_EQ(heard.samples[2 * i], static_cast<float>(i) / 48000.f) << i;
        ASSERT_EQ(heard.samples[2 * i], heard.samples[2 * i + 1]);
    }
    // Blocks follow each other without gaps: each starts where the previous one ended.
    for (std::size_t b = 1; b < heard.times.size(); ++b)
        EXPECT_DOUBLE_EQ(heard.times[b], heard.times[b - 1] + heard.frames[b - 1] / 48000.0);
    // The audio clock counts the samples mixed, not the frame times added up, so it agrees with
    // the total exactly.
    EXPECT_DOUBLE_EQ(AudioSettings::dspTime(), static_cast<double>(total) / 48000);
}

TEST_F(AudioMixerTest, ASourceTapCanTakeTheSoundOutOfTheMix) {
    TapLog recorded;
    source->clip = Constant(4800, 48000, 0.5f);
    source->loop = true;
    // The source keeps playing and the tap gets its samples, while the mix receives silence in
    // their place.
    const int id = source->AddTap(recorded.Tap(), /*takeFromMix=*/true);
    source->Play();
    engine.RunFrames(2);
    EXPECT_EQ(recorded.Frames(), 1600u);
    EXPECT_EQ(recorded.AudibleFrames(), 1600u);
    EXPECT_EQ(heard.AudibleFrames(), 0u) << "recorded, not heard";

    // Without the tap the sound returns to the mix in the next frame, and the recording stays at
    // its 1600 frames.
    source->RemoveTap(id);
    heard.Clear();
    engine.Frame();
    EXPECT_EQ(recorded.Frames(), 1600u);
    EXPECT_EQ(heard.AudibleFrames(), 800u);

    // A tap that only listens leaves the sound in the mix.
    source->AddTap(recorded.Tap());
    heard.Clear();
    engine.Frame();
    EXPECT_EQ(heard.AudibleFrames(), 800u);
    EXPECT_EQ(recorded.Frames(), 2400u);
}

TEST_F(AudioMixerTest, AListenerTapEndsWithItsListener) {
    auto* listenerObject = SceneObject::Create("camera");
    auto* listener = listenerObject->AddComponent<AudioListener>();
    TapLog viaListener;
    listener->AddTap(viaListener.Tap());
    source->clip = Constant(4800, 48000, 0.5f);
    source->Play();
    engine.Frame();
    EXPECT_EQ(viaListener.Frames(), 800u);
    // A listener tap receives the finished mix, the same samples as the tap on the system.
    EXPECT_EQ(viaListener.samples, heard.samples);
    // The object is still there for the first of the two frames that follow, so the tap gets 800
    // more frames and then nothing.
    Destroy(listenerObject);
    engine.RunFrames(2);
    EXPECT_EQ(viaListener.Frames(), 800u + 800u) << "the frame it was destroyed in still counts";
}

TEST_F(AudioMixerTest, ATapMayRemoveItselfWhileCalled) {
    AudioSystem& audio = AudioSystem::Get();
    int calls = 0;
    // Declared ahead of the call because the callback captures it by reference and the id is only
    // known once AddTap has returned.
    int id = 0;
    id = audio.AddTap([&](const AudioBlock&) {
        ++calls;
        // Removes the tap while the mixer is calling it. The mixer has to cope with its list
        // changing at that moment, and the two later frames must not call it again.
        audio.RemoveTap(id);
    });
    engine.RunFrames(3);
    EXPECT_EQ(calls, 1);
}

// The block sizes in the other tests depend on this rate: 48000 / 60 = 800.
TEST(AudioDevice, OutputFormatIsStereoAt48kHz) {
    EXPECT_EQ(AudioSettings::outputSampleRate(), 48000);
    EXPECT_EQ(static_cast<int>(AudioSettings::speakerMode()), 2);
}

}  // namespace
