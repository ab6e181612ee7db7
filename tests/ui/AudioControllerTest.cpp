/*
 * Drives the audio controller, its sound list, the controls bound to it and a separate music
 * button, using short generated WAV files. The fixture writes the template, list and sounds, drops
 * cached state and only then calls Restart(), which leaves the current controller in c. The tests
 * act through the static calls or the controls and look for the result in the controller's fields,
 * its two sources and the settings record behind AppData. The music button stands apart: it
 * switches an object of its own and stores its choice in the muteBGM preference.
 */
#include <cmath>
#include <cstdint>
#include <fstream>

#include "UiTest.h"
#include "foundation/AppData.h"
#include "foundation/Config.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/folders/Folders.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "ui/AudioControls.h"
#include "ui/AudioController.h"
#include "ui/AudioData.h"
#include "ui/btn_sound.h"
#include "support/Wav.h"

using namespace TesselKit;
using Type = TesselKit::Enum::AudioType;
namespace fs = std::filesystem;

namespace {

// A mono 16-bit WAV of `seconds` at a constant level.
void WriteWav(const fs::path& file, float level, float seconds) {
    const int rate = 48000;
    fs::create_directories(file.parent_path());
    // Full scale is 32767, so 0.8 becomes 26214. As all samples are equal, the peak of a block is
    // the level times the volume wherever in the sound the block lies.
    const auto value = static_cast<std::int16_t>(std::lround(level * 32767));
    kestrel_test::WriteMonoWav(file, rate, static_cast<int>(rate * seconds), [value](int) { return value; });
}

// The kinds are mixed so that picking out one of them must keep list order, and the last entry
// names a file that the fixture does not write.
const char* kAudioList = R"(<?xml version="1.0" encoding="utf-8"?>
<ArrayOfAudioData>
  <AudioData><id>1</id><name>roar</name><soundType>SFX</soundType><fileName>roar</fileName></AudioData>
  <AudioData><id>2</id><name>forest</name><soundType>BGM</soundType><fileName>forest</fileName></AudioData>
  <AudioData><id>3</id><name>sea</name><soundType>BGM</soundType><fileName>sea</fileName></AudioData>
  <AudioData><id>4</id><name>gone</name><soundType>SFX</soundType><fileName>no_such_file</fileName></AudioData>
</ArrayOfAudioData>
)";

// The controller made from the app's own template, over sounds written for the test.
class AudioControllerTest : public ui_test::UiTest {
protected:
    // Runs before each test, hence the overwriting copy. The cache and the sound list are dropped
    // after the files are written and before the controller is made, so that nothing loaded by an
    // earlier test is used.
    AudioControllerTest() {
        const fs::path res = ui_test::Content() / "Resources";
        fs::create_directories(res / "!TesselKit/Prefab");
        fs::copy_file(fs::path(KESTREL_SOURCE_CONTENT_DIR) / "Resources/!TesselKit/Prefab/AudioController.prefab",
                      res / "!TesselKit/Prefab/AudioController.prefab", fs::copy_options::overwrite_existing);
        fs::create_directories(res / "!TesselKit/Data");
        std::ofstream(res / "!TesselKit/Data/AudioData.xml") << kAudioList;
        WriteWav(res / (Config::RESOURCE_SFX_PATH() + "roar.wav"), 0.8f, 0.5f);
        WriteWav(res / (Config::RESOURCE_BGM_PATH() + "forest.wav"), 0.8f, 2.f);
        WriteWav(res / (Config::RESOURCE_BGM_PATH() + "sea.wav"), 0.6f, 2.f);
        platform::Resources::ClearCache();
        AudioDataContainer::ForgetInstance();
        Restart();
    }
    ~AudioControllerTest() override {
        AudioDataContainer::ForgetInstance();
        AppData::ForgetInstance();
        std::error_code ec;
        // Volumes and mutes set by one test would otherwise be read back by the next. The
        // error_code form keeps a failed removal from throwing out of the destructor.
        fs::remove(AppData::FilePath(), ec);
    }

    // As a new run: the settings record is read again and a new controller made.
    void Restart() {
        // Asks HasInstance() first, because Instance() would make a controller just to have it
        // destroyed.
        if (AudioController::HasInstance()) {
            platform::SceneObject* old = &AudioController::Instance()->gameObject();
            platform::Destroy(old);
            // Run between Destroy() and the next Instance(), so that the old controller is gone
            // before a new one is asked for.
            engine.Frame();
        }
        AppData::ForgetInstance();
        c = AudioController::Instance();
    }
    // Looked up through c on each call, since Restart() replaces the controller and a reference
    // kept from before it would point into the destroyed one.
    platform::AudioSource& Sfx() { return *c->SFXSource; }
    platform::AudioSource& Bgm() { return *c->BGMSource; }

    AudioController* c = nullptr;
};

TEST_F(AudioControllerTest, TheAudioListNamesSoundsByKindInListOrder) {
    EXPECT_EQ(AudioDataContainer::GetNamesByType(Type::SFX), (std::vector<std::string>{"roar", "gone"}));
    EXPECT_EQ(AudioDataContainer::GetNamesByType(Type::BGM), (std::vector<std::string>{"forest", "sea"}));
    EXPECT_TRUE(AudioDataContainer::GetNamesByType(static_cast<Type>(5)).empty());
}

TEST_F(AudioControllerTest, VolumesAndMutesAreKeptInTheSettingsRecordAcrossARestart) {
    // Asserted, not just expected, because Sfx() and Bgm() dereference these pointers.
    ASSERT_TRUE(c->SFXSource && c->BGMSource) << "the template's two sources";
    AudioController::SetVolume(Type::BGM, 0.3f);
    AudioController::SetVolume(Type::SFX, 0.6f);
    AudioController::MuteSound(Type::SFX, true);
    EXPECT_FLOAT_EQ(Bgm().volume, 0.3f);
    EXPECT_TRUE(Sfx().mute);

    Restart();
    EXPECT_FLOAT_EQ(c->BGMVolume, 0.3f);
    EXPECT_FLOAT_EQ(c->SFXVolume, 0.6f);
    EXPECT_TRUE(c->isSFXMuted);
    EXPECT_FALSE(c->isBGMMuted);
    EXPECT_FLOAT_EQ(AudioController::GetVolume(Type::BGM), 0.3f);
    // A value that is neither kind gives -1, which cannot be mistaken for a volume from 0 to 1.
    EXPECT_FLOAT_EQ(AudioController::GetVolume(static_cast<Type>(7)), -1);
    // The stored volume is what the music sounds at after the restart.
    AudioController::PlayAudio(Type::BGM, "forest");
    EXPECT_FLOAT_EQ(Bgm().volume, 0.3f);
}

TEST_F(AudioControllerTest, AVolumeOutsideZeroToOneChangesNothing) {
    AudioController::SetVolume(Type::SFX, 0.5f);
    // Taken after a valid change, so the record already holds 0.5 and any later write of another
    // value shows as a difference.
    const auto stored = platform::ReadFile(AppData::FilePath(), 1 << 20);
    // NaN is neither above 1 nor below 0, so a check made of those two comparisons alone would let
    // it through.
    for (float bad : {1.5f, -0.1f, std::nanf("")}) {
        SCOPED_TRACE(bad);
        AudioController::SetVolume(Type::SFX, bad);
        EXPECT_FLOAT_EQ(c->SFXVolume, 0.5f);
        EXPECT_FLOAT_EQ(Sfx().volume, 0.5f);
        EXPECT_EQ(platform::ReadFile(AppData::FilePath(), 1 << 20), stored) << "the record is not written";
    }
}

TEST_F(AudioControllerTest, AnUnknownOrMissingSoundLogsAndPlaysNothing) {
    // Two ways to fail: "meow" is not in the list, while "gone" is listed but its file is missing.
    for (const char* name : {"meow", "gone"}) {
        SCOPED_TRACE(name);
        log->Clear();
        AudioController::PlayAudio(Type::SFX, name);
        EXPECT_FALSE(Sfx().isPlaying());
        // The count has to come before the lookup in the next check, because operator[] would
        // itself insert an empty entry.
        EXPECT_EQ(c->sfxClips.count(name), 1u) << "the empty entry is kept";
        EXPECT_EQ(c->sfxClips[name], nullptr);
        EXPECT_FALSE(log->Texts().empty()) << "the reason is logged";
    }
    log->Clear();
    // A blank name is no error for effects: the log is still empty after this call and the one
    // that plays "roar".
    AudioController::PlayAudio(Type::SFX, "   ");
    AudioController::PlayAudio(Type::SFX, "roar");
    EXPECT_TRUE(Sfx().isPlaying());
    EXPECT_TRUE(log->Texts().empty());
}

TEST_F(AudioControllerTest, MusicRules) {
    // Playing what already plays does not start it over.
    AudioController::PlayAudio(Type::BGM, "forest");
    RunSeconds(0.5f);
    AudioController::PlayAudio(Type::BGM, "forest");
    // Had the second call started the music over, the time would be near 0. The clip lasts 2 s, so
    // half a second does not reach its end.
    EXPECT_NEAR(Bgm().time(), 0.5, 0.01);
    EXPECT_EQ(c->lastPlayedBGM, "forest");

    // After a stop that keeps the name, an empty name plays it again; after one that clears it, nothing.
    AudioController::StopAudio(Type::BGM, false);
    AudioController::PlayAudio(Type::BGM, "");
    EXPECT_TRUE(Bgm().isPlaying());
    AudioController::StopAudio(Type::BGM, true);
    // A name made of spaces counts as empty, and the stop before it has cleared the name to fall
    // back on.
    AudioController::PlayAudio(Type::BGM, " ");
    EXPECT_FALSE(Bgm().isPlaying());
    EXPECT_EQ(c->lastPlayedBGM, "");

    // Muted music plays nothing, but the name asked for is the one an empty name plays later.
    AudioController::MuteSound(Type::BGM, true);
    AudioController::PlayAudio(Type::BGM, "sea");
    EXPECT_FALSE(Bgm().isPlaying());
    EXPECT_EQ(c->lastPlayedBGM, "sea");
    AudioController::MuteSound(Type::BGM, false);
    AudioController::PlayAudio(Type::BGM);
    EXPECT_TRUE(Bgm().isPlaying());
    // The clip is compared because isPlaying() alone would also be true if "forest" had come back.
    EXPECT_EQ(Bgm().clip, c->bgmClips["sea"]);

    // Muted effects play nothing.
    AudioController::MuteSound(Type::SFX, true);
    AudioController::PlayAudio(Type::SFX, "roar");
    EXPECT_FALSE(Sfx().isPlaying());
}

TEST_F(AudioControllerTest, TheMixerCarriesMusicAndEffectsAtTheirVolumes) {
    AudioController::SetVolume(Type::BGM, 0.5f);
    AudioController::SetVolume(Type::SFX, 0.25f);
    std::vector<float> music, effects;
    // Makes a tap that appends the largest absolute sample of each block to the given vector.
    // Samples of all channels lie in one array, so the loop covers frames times channels.
    auto peak = [](std::vector<float>* into) {
        return [into](const platform::AudioBlock& b) {
            float m = 0;
            for (int i = 0; i < b.frames * b.channels; ++i) m = std::max(m, std::abs(b.samples[i]));
            into->push_back(m);
        };
    };
    Bgm().AddTap(peak(&music));
    Sfx().AddTap(peak(&effects));
    AudioController::PlayAudio(Type::BGM, "forest");
    AudioController::PlayAudio(Type::SFX, "roar");
    engine.Frame();
    ASSERT_FALSE(music.empty());
    ASSERT_FALSE(effects.empty());
    // The tap sees the sound after its volume: 0.8 at 0.5 gives 0.4 for the music, and 0.8 at 0.25
    // gives 0.2 for the effect below.
    EXPECT_NEAR(music.back(), 0.8f * 0.5f, 0.01f);
    EXPECT_NEAR(effects.back(), 0.8f * 0.25f, 0.01f);
}

TEST_F(AudioControllerTest, TheToggleAndSliderShowAndSetTheController) {
    AudioController::MuteSound(Type::BGM, true);
    AudioController::SetVolume(Type::SFX, 0.4f);
    platform::SceneObject* t = platform::SceneObject::Create("MuteMusic");
    // Kept inactive while it is put together, so that the control first becomes active with its
    // audioType already set. The slider below is built the same way.
    t->SetActive(false);
    auto* toggle = t->AddComponent<platform::Toggle>();
    // Starts opposite to the muted state, so the toggle can only be on later if it was updated
    // from the controller.
    toggle->SetIsOnWithoutNotify(false);
    t->AddComponent<UI::MuteAudioToggle>()->audioType = Type::BGM;
    platform::SceneObject* s = platform::SceneObject::Create("EffectsVolume");
    s->SetActive(false);
    auto* slider = s->AddComponent<platform::Slider>();
    s->AddComponent<UI::VolumeSlider>()->audioType = Type::SFX;
    t->SetActive(true);
    s->SetActive(true);
    engine.Frame();
    EXPECT_TRUE(toggle->isOn());
    EXPECT_FLOAT_EQ(slider->value(), 0.4f);
    EXPECT_TRUE(c->isBGMMuted) << "showing the state does not set it";

    // Unlike SetIsOnWithoutNotify() above, this notifies, and so the change reaches the
    // controller.
    toggle->SetIsOn(false);
    EXPECT_FALSE(c->isBGMMuted);
    slider->SetValue(0.9f);
    EXPECT_FLOAT_EQ(c->SFXVolume, 0.9f);
    EXPECT_FLOAT_EQ(AppData::Instance().SFXVolume, 0.9f);

    auto* play = platform::SceneObject::Create("Play")->AddComponent<UI::PlayAudioButton>();
    play->audioType = Type::BGM;
    play->audioName = "sea";
    // Other music is already playing, so the button has to switch from "forest" to "sea" and not
    // merely start something.
    AudioController::PlayAudio(Type::BGM, "forest");
    play->OnClick();
    EXPECT_EQ(c->lastPlayedBGM, "sea");
    EXPECT_TRUE(Bgm().isPlaying());
    auto* stop = platform::SceneObject::Create("Stop")->AddComponent<UI::StopAudioButton>();
    stop->audioType = Type::BGM;
    stop->OnClick();
    EXPECT_FALSE(Bgm().isPlaying());
    EXPECT_EQ(c->lastPlayedBGM, "");
}

TEST_F(AudioControllerTest, TheMusicButtonRemembersItsChoice) {
    for (const bool storedOff : {false, true}) {
        SCOPED_TRACE(storedOff ? "muteBGM 1" : "muteBGM absent");
        // The first round needs the key to be absent, not 0, to show that music is on by default;
        // the second stores 1.
        platform::Prefs::DeleteKey("muteBGM");
        if (storedOff) platform::Prefs::SetInt("muteBGM", 1);
        platform::SceneObject* music = platform::SceneObject::Create("Music");
        auto* b = platform::SceneObject::Create("btn_sound")->AddComponent<btn_sound>();
        // Set before the first frame, after which the object must already follow the stored
        // choice.
        b->gBGM = music;
        engine.Frame();
        EXPECT_EQ(music->activeSelf(), !storedOff);
        b->OnPress();
        b->OnRelease();
        EXPECT_EQ(music->activeSelf(), storedOff);
        // The default of -1 tells a missing key from a stored 0. One press and release turns
        // absent into 1, and 1 into 0.
        EXPECT_EQ(platform::Prefs::GetInt("muteBGM", -1), storedOff ? 0 : 1);
        b->OnRelease();  // a release without a press does nothing
        EXPECT_EQ(music->activeSelf(), storedOff);
    }
    // Removed so that the choice does not carry over into later tests of the same run.
    platform::Prefs::DeleteKey("muteBGM");
}

}  // namespace
