/*
 * Checks how the audio manager picks a clip and which source plays it. The records come from two
 * bundles, one of the current language and an English one that fills its gaps. The clips are
 * constant levels, so the fixture can listen to the voice source through a tap and tell from the
 * loudest sample which clip was heard. Levels are compared as ratios, because the volume applied
 * on the way to the tap is not known to the tests. A frame has to run before a level can be read.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "content/AudioManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace {

using TesselKit::SeriesVivo::AudioBundle;
using TesselKit::SeriesVivo::AudioFileType;
using TesselKit::SeriesVivo::AudioManager;

// A clip of one constant level, so that what a source plays can be told apart by its level.
std::shared_ptr<platform::AudioClip> Level(const std::string& name, float level) {
    // 8000 samples in one channel at 8000 per second last one second, far longer than the few
    // frames a test listens for.
    auto clip = platform::AudioClip::Create(name, 8000, 1, 8000);
    std::vector<float> values(8000, level);
    clip->SetData(values, 0);
    return clip;
}

class AudioManagerTest : public ::testing::Test {
protected:
    AudioManagerTest() {
        auto* root = platform::SceneObject::Create("Audio");
        bgm = root->AddComponent<platform::AudioSource>();
        sfx = root->AddComponent<platform::AudioSource>();
        voice = root->AddComponent<platform::AudioSource>();
        // Nothing may sound unasked, or it would mix into the measured level.
        for (auto* s : {bgm, sfx, voice}) s->playOnAwake = false;
        own = platform::SceneObject::Create("Own")->AddComponent<AudioBundle>();
        english = platform::SceneObject::Create("English")->AddComponent<AudioBundle>();
        manager = root->AddComponent<AudioManager>();
        manager->bgm = bgm;
        manager->sfx = sfx;
        manager->voice = voice;
        manager->data = own;
        manager->english = english;
        // Runs over every sample of every channel and keeps the largest size, whatever its sign.
        voice->AddTap([this](const platform::AudioBlock& b) {
            for (int i = 0; i < b.frames * b.channels; ++i) voicePeak = std::max(voicePeak, std::fabs(b.samples[i]));
        });
        engine.Frame();  // Start makes the source list
    }
    // The peak is cleared first, so the result covers this one frame and no earlier clip.
    float PeakOfNextFrame() {
        voicePeak = 0;
        engine.Frame();
        return voicePeak;
    }

    // Declared first, so the engine exists before the constructor creates objects and outlives the
    // other members.
    platform::Engine engine{platform::Engine::Options{1.f / 60.f}};
    platform::AudioSource *bgm, *sfx, *voice;
    AudioBundle *own, *english;
    AudioManager* manager;
    float voicePeak = 0;
};

TEST_F(AudioManagerTest, RecordsAreFoundByPositionOrByIdentifierIgnoringCase) {
    own->data = {{"Dimorphodon", nullptr, nullptr, nullptr}, {"trex", nullptr, nullptr, nullptr}};
    ASSERT_TRUE(own->GetVoice(1));
    EXPECT_EQ(own->GetVoice(1)->identifier, "trex");
    // Two records have the positions 0 and 1; one past the end and a negative position both give
    // null.
    EXPECT_EQ(own->GetVoice(2), nullptr);
    EXPECT_EQ(own->GetVoice(-1), nullptr);
    ASSERT_TRUE(own->GetVoice(std::string("DIMORPHODON")));
    EXPECT_EQ(own->GetVoice(std::string("dimorphodon"))->identifier, "Dimorphodon");
    EXPECT_EQ(own->GetVoice(std::string("stego")), nullptr);
}

TEST_F(AudioManagerTest, EnglishStandsInForARecordTheLanguageLacks) {
    own->data = {{"dimorphodon", nullptr, nullptr, nullptr}};
    english->data = {{"dimorphodon", nullptr, nullptr, nullptr}, {"trex", nullptr, nullptr, nullptr}};
    // Addresses are compared and not contents, since both bundles have a record of the same name
    // and only the address tells which one was chosen.
    EXPECT_EQ(manager->GetVoiceData(0), &own->data[0]);
    EXPECT_EQ(manager->GetVoiceData(1), &english->data[1]);
    EXPECT_EQ(manager->GetVoiceData(2), nullptr);
    // With no bundle for the language at all, everything comes from the English one.
    manager->data = nullptr;
    EXPECT_EQ(manager->GetVoiceData(0), &english->data[0]);
}

TEST_F(AudioManagerTest, ADescriptionWithoutThirdGradeClipIsPlayedInEnglish) {
    // The clips follow the identifier in the order title, third grade, pre-school. The second
    // record lacks the middle one.
    own->data = {{"dimorphodon", Level("own title", 0.1f), Level("own third", 0.2f), nullptr},
                 {"trex", Level("own title", 0.1f), nullptr, Level("own pre", 0.3f)}};
    english->data = {{"dimorphodon", nullptr, Level("eng third", 0.6f), nullptr},
                     {"trex", nullptr, Level("eng third", 0.6f), nullptr}};
    manager->PlayDescription(0);
    const float ownLevel = PeakOfNextFrame();
    // The first clip lasts a second, so it is stopped and a frame passes before the next is
    // measured.
    voice->Stop();
    engine.Frame();
    manager->PlayDescription(1);
    const float englishLevel = PeakOfNextFrame();
    ASSERT_GT(ownLevel, 0.f);
    // 0.6 against 0.2 gives 3; the record's own pre-school clip would have given 0.3 / 0.2 = 1.5.
    EXPECT_NEAR(englishLevel / ownLevel, 3.f, 0.05f) << "the English third-grade clip, not the own pre-school one";

    voice->Stop();
    engine.Frame();
    manager->PlayTitle(1);
    // The title comes from the language's own record, 0.1 / 0.2 = 0.5, although its description
    // came from the English one.
    EXPECT_NEAR(PeakOfNextFrame() / ownLevel, 0.5f, 0.05f);
}

TEST_F(AudioManagerTest, VoiceAndEffectsStopWhatPlaysBeforeTheNewClip) {
    auto first = Level("first", 0.1f), second = Level("second", 0.4f);
    manager->PlayVoice(first);
    engine.Frame();
    EXPECT_TRUE(voice->isPlaying());
    manager->PlayVoice(second);
    const float level = PeakOfNextFrame();
    EXPECT_EQ(voice->clip, second);
    manager->PlayVoice(first);
    // 0.1 / 0.4 is 0.25. If the louder clip still sounded along with it, the ratio would be above
    // 1.
    EXPECT_NEAR(PeakOfNextFrame() / level, 0.25f, 0.02f) << "only the new clip sounds";

    manager->PlaySFX(second);
    EXPECT_EQ(sfx->clip, second);
    EXPECT_TRUE(sfx->isPlaying());
    manager->PlayBGM(first);
    EXPECT_EQ(bgm->clip, first);
    EXPECT_TRUE(bgm->isPlaying());
}

TEST_F(AudioManagerTest, VolumesAreSetByAudioType) {
    manager->SetVolume(AudioFileType::BGM, 0.2f);
    manager->SetVolume(AudioFileType::SFX, 0.3f);
    manager->SetVolume(AudioFileType::VOICE, 0.4f);
    EXPECT_FLOAT_EQ(bgm->volume, 0.2f);
    EXPECT_FLOAT_EQ(sfx->volume, 0.3f);
    EXPECT_FLOAT_EQ(voice->volume, 0.4f);
    manager->SetVolume(static_cast<AudioFileType>(7), 1.f);  // no such source: refused, nothing changes
    EXPECT_FLOAT_EQ(voice->volume, 0.4f);
}

}  // namespace
