/*
 * Steps audio sources through whole engine frames and checks when playback ends, where the
 * position stands and what reaches the mix. The main fixture builds an engine, then a scene object
 * with a source on it; a test gives the source a clip, starts it and runs frames, each of which
 * mixes 800 output frames at 48 kHz and 60 fps. Results are read from the source itself or from a
 * tap that logs the mixed blocks. Expected numbers are mostly clip length divided by 800, rounded
 * up. A second fixture loads sources from scene JSON instead.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AudioTestSupport.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/folders/Folders.h"

using namespace platform;
using audiotest::Constant;

namespace {

// Plays its clip when it starts and asks, after the clip's length, whether it still plays:
// the way the app returns a dinosaur to idle once its roar is over.
struct RoarThenIdle : Component {
    // The string here has to match the one given to Invoke in Start, since the delayed call names
    // its method by text.
    static void Describe(TypeInfo<RoarThenIdle>& t) { t.Method("balikinSFX", &RoarThenIdle::balikinSFX); }
    AudioSource* sfx = nullptr;
    std::vector<bool> playingInUpdate;
    bool playingAtIdle = true;
    std::int64_t idleFrame = 0;
    // Runs in the object's first frame and dereferences both sfx and its clip, so the test must
    // set them before it steps the engine.
    void Start() override {
        sfx->Play();
        Invoke("balikinSFX", sfx->clip->length());
    }
    // Adds one entry per Update, so index 0 belongs to frame 1. The entry shows the state before
    // that frame's sound is mixed.
    void Update() override { playingInUpdate.push_back(sfx->isPlaying()); }
    void balikinSFX() {
        playingAtIdle = sfx->isPlaying();
        idleFrame = Time::frameCount();
    }
};

}  // namespace

// The comma expression runs Register during static initialisation, before any test body, and then
// yields true. Nothing reads the constant; it exists for that side effect.
[[maybe_unused]] const bool kRoarThenIdleRegistered = (::platform::TypeRegistry::Instance().Register<RoarThenIdle>("RoarThenIdle"), true);

namespace {

// Members are initialised in the order they are declared, so the engine exists before the object
// is created and the object before its component. Keep that order when adding members.
class AudioSourceTest : public ::testing::Test {
protected:
    Engine engine{Engine::Options{1.f / 60.f}};  // 800 output frames a frame
    SceneObject* object = SceneObject::Create("speaker");
    AudioSource* source = object->AddComponent<AudioSource>();

    // The first frame (1-based) after which the source no longer plays; 0 if within `limit`.
    int FrameWhenDone(int limit = 200) {
        // Counts from the call, not from the start of the test, and looks after each frame, so the
        // smallest result for a finished source is 1. A source still playing after `limit` frames
        // gives 0.
        for (int f = 1; f <= limit; ++f) {
            engine.Frame();
            if (!source->isPlaying()) return f;
        }
        return 0;
    }
};

// A partly used last block still costs a whole frame: 4801 samples need a seventh frame for one
// sample, and 0.25 s in 30 fps frames is 7.5 frames, so 8. Pitch divides the length: 4800 samples
// at pitch 2 last 2400 output frames, or 3.
TEST_F(AudioSourceTest, PlayingEndsOnTheFrameTheClipRunsOut) {
    struct Case {
        const char* name;
        int samples, frequency;
        float pitch, frameTime;
        int frame;
    } cases[] = {
        {"0.1 s at the output rate", 4800, 48000, 1, 1.f / 60, 6},
        {"one sample more", 4801, 48000, 1, 1.f / 60, 7},
        {"0.1 s at 22050 Hz, resampled", 2205, 22050, 1, 1.f / 60, 6},
        {"double pitch, half the time", 4800, 48000, 2, 1.f / 60, 3},
        {"half pitch, twice the time", 4800, 48000, 0.5f, 1.f / 60, 12},
        {"1 s in 0.1 s frames", 48000, 48000, 1, 0.1f, 10},
        {"0.25 s at 44.1 kHz in 30 fps frames", 11025, 44100, 1, 1.f / 30, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame time is fixed when an engine is built, so every case needs its own and steps
        // that one instead of the fixture's.
        Engine local{Engine::Options{c.frameTime}};
        auto* s = SceneObject::Create("s")->AddComponent<AudioSource>();
        s->clip = Constant(c.samples, c.frequency, 0.5f);
        s->pitch = c.pitch;
        s->Play();
        int done = 0;
        // The loop ends as soon as `done` is set. A source that never stops leaves it at 0, which
        // matches none of the cases.
        for (int f = 1; f <= 100 && !done; ++f) {
            local.Frame();
            if (!s->isPlaying()) done = f;
        }
        EXPECT_EQ(done, c.frame);
        EXPECT_EQ(s->timeSamples(), 0) << "back at the start once over";
    }
}

TEST_F(AudioSourceTest, TheClipIsOverWhenADelayedActionOfItsLengthFires) {
    auto* roar = object->AddComponent<RoarThenIdle>();
    source->clip = Constant(4800, 48000, 0.5f);  // 0.1 s: six frames
    // With this off, the playback measured here comes from Start's own Play call.
    source->playOnAwake = false;
    roar->sfx = source;
    // Ten frames give ten Update entries, enough for the slice of seven taken below. The delayed
    // call is due 0.1 s after frame 1, in frame 7, when the sixth and last block of the clip has
    // been mixed.
    for (int i = 0; i < 10; ++i) engine.Frame();
    EXPECT_EQ(roar->idleFrame, 7);
    EXPECT_FALSE(roar->playingAtIdle);
    // Started in frame 1, heard through frame 6: Update of frames 2 to 6 sees it playing.
    const std::vector<bool> seen(roar->playingInUpdate.begin(), roar->playingInUpdate.begin() + 7);
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true, true, true, true, false}));
}

TEST_F(AudioSourceTest, LoopingGoesOnAndTimeWraps) {
    source->clip = Constant(4800, 48000, 0.5f);
    source->loop = true;
    source->Play();
    for (int i = 0; i < 7; ++i) engine.Frame();  // 5600 frames: once round and 800 in
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->timeSamples(), 800);
    EXPECT_NEAR(source->time(), 800 / 48000.f, 1e-6);
    // The position is 800 of 4800, so 4000 samples remain: five frames of 800.
    source->loop = false;  // the current pass finishes, then it stops
    EXPECT_EQ(FrameWhenDone(), 5);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndUnPauseGoesOn) {
    source->clip = Constant(4800, 48000, 0.5f);
    source->Play();
    engine.RunFrames(2);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    // Two frames brought the position to 1600; ten more while paused must not move it.
    engine.RunFrames(10);
    EXPECT_EQ(source->timeSamples(), 1600);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(FrameWhenDone(), 4) << "the remaining 3200 frames";

    // Play on a paused source goes on from where it was; on a playing one it starts over.
    source->Play();
    // Three frames reach 2400. No frame runs between the Play calls below and their checks, so the
    // position read is what Play itself left.
    engine.RunFrames(3);
    source->Pause();
    source->Play();
    EXPECT_EQ(source->timeSamples(), 2400);
    source->Play();
    EXPECT_EQ(source->timeSamples(), 0);
}

TEST_F(AudioSourceTest, StopAndASetPositionDecideWherePlayStarts) {
    source->clip = Constant(4800, 48000, 0.5f);
    // 0.05 s at 48000 Hz is sample 2400, set before Play. The 2400 samples left last three frames.
    source->SetTime(0.05f);
    EXPECT_EQ(source->timeSamples(), 2400);
    source->Play();
    EXPECT_EQ(FrameWhenDone(), 3) << "from the middle";
    source->Play();
    // Moves the position to 800 first, so the 0 after Stop shows a real reset.
    engine.Frame();
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->timeSamples(), 0);
    // The highest position allowed is the last sample's index, 4799, not the length 4800.
    source->SetTimeSamples(999999);
    EXPECT_EQ(source->timeSamples(), 4799) << "kept inside the clip";
}

TEST_F(AudioSourceTest, DeactivationStopsAndActivationPlaysOnAwakeAgain) {
    // A full second of sound, of which three frames use 2400 samples, so a stop seen below cannot
    // be the clip running out.
    source->clip = Constant(48000, 48000, 0.5f);
    source->Play();
    engine.RunFrames(3);
    object->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->timeSamples(), 0);
    source->Play();
    EXPECT_FALSE(source->isPlaying()) << "an inactive source does not play";
    engine.RunFrames(2);

    object->SetActive(true);  // playOnAwake
    EXPECT_TRUE(source->isPlaying());
    engine.Frame();
    // One frame after activation the position is 800, so playback began at 0 and the inactive
    // frames did not count.
    EXPECT_EQ(source->timeSamples(), 800);

    // Disabling the component stops it just as deactivating the object does, but with playOnAwake
    // off enabling it again starts nothing.
    source->playOnAwake = false;
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    source->SetEnabled(true);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, ANewClipStopsTheOldOne) {
    auto first = Constant(48000, 48000, 0.5f);
    auto second = Constant(4800, 48000, 0.25f);
    source->clip = first;
    source->Play();
    engine.RunFrames(2);
    // Assigning a clip does more than store it: playback stops and the position returns to 0.
    source->clip = second;
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->timeSamples(), 0);
    source->clip = first;
    EXPECT_FALSE(source->isPlaying()) << "going back does not resume";
    source->clip = nullptr;
    source->Play();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlayDelayedCountsAsPlayingAndStartsLater) {
    source->clip = Constant(4800, 48000, 0.5f);
    source->PlayDelayed(0.05f);  // 2400 frames of waiting
    EXPECT_TRUE(source->isPlaying());
    // Three frames use up the 2400 frames of delay. The position stays 0 meanwhile, and the clip
    // then takes its full six frames.
    engine.RunFrames(3);
    EXPECT_EQ(source->timeSamples(), 0);
    EXPECT_EQ(FrameWhenDone(), 6);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndDoNotCountAsPlaying) {
    audiotest::TapLog heard;
    // The tap writes into `heard` through a pointer, so no frame may be mixed once `heard` has
    // gone out of scope.
    AudioSystem::Get().AddTap(heard.Tap());
    source->volume = 0.5f;
    auto shot = Constant(1600, 48000, 0.5f);  // two frames long
    source->PlayOneShot(shot);
    EXPECT_FALSE(source->isPlaying());
    engine.Frame();
    // The first shot covers output frames 0 to 1599 at 0.5 × 0.5 = 0.25. This one covers 800 to
    // 2399 at half of that, 0.125, so the two add up to 0.375 where they overlap.
    source->PlayOneShot(shot, 0.5f);  // over the second half of the first
    engine.RunFrames(3);
    ASSERT_EQ(heard.Frames(), 4u * 800);
    // Samples are interleaved stereo, so doubling the frame number gives its left sample.
    const auto at = [&](std::size_t frame) { return heard.samples[frame * 2]; };
    EXPECT_FLOAT_EQ(at(0), 0.25f);
    EXPECT_FLOAT_EQ(at(799), 0.25f);
    EXPECT_FLOAT_EQ(at(800), 0.25f + 0.125f);
    EXPECT_FLOAT_EQ(at(1599), 0.25f + 0.125f);
    EXPECT_FLOAT_EQ(at(1600), 0.125f);
    EXPECT_FLOAT_EQ(at(2400), 0.f);

    source->PlayOneShot(shot);
    source->Stop();  // ends one-shots too
    heard.Clear();
    engine.Frame();
    EXPECT_EQ(heard.AudibleFrames(), 0u);
}

TEST_F(AudioSourceTest, MuteSilencesButTimeGoesOn) {
    audiotest::TapLog heard;
    AudioSystem::Get().AddTap(heard.Tap());
    source->clip = Constant(4800, 48000, 0.5f);
    source->mute = true;
    source->Play();
    // Six frames, the same as unmuted: muting changes the output, not the progress.
    EXPECT_EQ(FrameWhenDone(), 6);
    EXPECT_EQ(heard.AudibleFrames(), 0u);
}

TEST_F(AudioSourceTest, ListenerPauseHoldsSourcesThatDoNotIgnoreIt) {
    auto* other = SceneObject::Create("ui")->AddComponent<AudioSource>();
    other->ignoreListenerPause = true;
    source->clip = other->clip = Constant(48000, 48000, 0.5f);
    source->Play();
    other->Play();
    engine.Frame();
    // The listener's pause leaves isPlaying true, unlike the source's own Pause. The held source
    // stays at 800 while the other reaches 3 × 800 = 2400.
    AudioListener::SetPause(true);
    engine.RunFrames(2);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->timeSamples(), 800);
    EXPECT_EQ(other->timeSamples(), 2400);
    AudioListener::SetPause(false);
    engine.Frame();
    EXPECT_EQ(source->timeSamples(), 1600);
}

TEST_F(AudioSourceTest, DestroyingAPlayingSourceIsSafe) {
    source->clip = Constant(48000, 48000, 0.5f);
    source->Play();
    engine.Frame();
    // From here `object` and `source` must not be used. The frames that follow mix without them,
    // and reaching the end is the whole check.
    Destroy(object);
    engine.RunFrames(3);
    SUCCEED();
}

class AudioSourceScene : public ::testing::Test {
protected:
    // The content folder is set before the cache is cleared, so clips are looked up afresh under
    // the fixture content. The engine member already exists when this runs.
    void SetUp() override {
        FolderOptions options;
        options.contentDir = std::string(KESTREL_TEST_FIXTURES) + "/content";
        Folders::Configure(options);
        Resources::ClearCache();
        RegisterAudio();
    }
    // Goes back to default options so the fixture folder does not carry over into later tests in
    // the same process.
    void TearDown() override { Folders::Configure({}); }
    Engine engine{Engine::Options{1.f / 60.f}};
};

TEST_F(AudioSourceScene, SceneFilesSetFieldsAndClipsByResourcePath) {
    const auto scene = nlohmann::json::parse(R"({"objects": [
      {"name": "Voice", "components": [
        {"type": "AudioSource", "fields": {"clip": "res:Audio/SFX/tone", "volume": 0.4, "loop": true, "pitch": 1.1}},
        {"type": "AudioListener"}]}]})");
    engine.scenes().LoadFromJson("s", scene, LoadSceneMode::Single);
    auto* voice = SceneObject::Find("Voice")->GetComponent<AudioSource>();
    ASSERT_NE(voice, nullptr);
    ASSERT_TRUE(voice->clip);
    EXPECT_EQ(voice->clip->name(), "tone");
    EXPECT_FLOAT_EQ(voice->volume, 0.4f);
    EXPECT_FLOAT_EQ(voice->pitch, 1.1f);
    EXPECT_TRUE(voice->loop);
    // No frame has run and nobody called Play, so loading the scene alone started the source.
    EXPECT_TRUE(voice->isPlaying()) << "playOnAwake";
    EXPECT_NE(SceneObject::Find("Voice")->GetComponent<AudioListener>(), nullptr);

    const auto missing = nlohmann::json::parse(R"({"objects": [
      {"name": "Voice", "components": [{"type": "AudioSource", "fields": {"clip": "res:Audio/SFX/roar"}}]}]})");
    // A clip path that cannot be resolved fails the whole load with an exception instead of
    // leaving a source without a clip.
    EXPECT_THROW(engine.scenes().LoadFromJson("t", missing, LoadSceneMode::Single), SceneFileError);
}

}  // namespace
