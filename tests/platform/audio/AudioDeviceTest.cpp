/*
 * Runs the audio system on SDL devices instead of the engine's silent default, choosing the SDL
 * driver through environment variables that are restored afterwards. One test names a driver that
 * doesn't exist and expects the null device; the others use SDL's disk driver, with one file for
 * output and one for microphone input. The variables have to be set before the system is attached.
 * Engine frames advance under the test's control while the SDL device keeps its own time, so
 * results on the device side are polled with a time limit.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "AudioTestSupport.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Microphone.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Sets environment variables for the scope of a test and puts the old values back.
class ScopedEnv {
public:
    void Set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        // The old value is copied before setenv runs, since that call may invalidate the pointer
        // from getenv. An empty optional marks a variable that was not set, as distinct from one
        // set to an empty string.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // Goes backwards so that a name set twice ends at its first value: unset, then "a", then
        // "b" is undone to "a" and then to unset.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A missing file gives an empty vector and a trailing part of a float is dropped, so 10 bytes give
// 2 values. That lets a test read a file the device is still writing.
std::vector<float> ReadFloats(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> values(bytes.size() / sizeof(float));
    if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

// Waits in real time (the SDL device runs on its own clock) until `done` or the limit.
template <class Pred>
bool WaitFor(Pred done, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    // The steady clock is used because changes to the system time don't move it. The condition is
    // tested before the limit, so a result that arrives during the last sleep still counts.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(AudioDevice, NoSoundDeviceFallsBackToTheNullDeviceWithOneWarning) {
    // Declared before the engine, so the variables are restored only after the engine is gone.
    ScopedEnv env;
    env.Set("SDL_AUDIODRIVER", "kestrel-no-such-driver");
    Engine engine{Engine::Options{1.f / 60.f}};
    ScopedLogCapture log;
    AudioSystem& audio = AudioSystem::Attach(engine, AudioDeviceKind::Sdl);
    const auto warnings = log->Texts(LogLevel::Warning);
    // Counts lines of all levels, so an error next to the warning would fail too.
    ASSERT_EQ(log->Lines().size(), 1u);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("No sound device (", 0), 0u) << warnings[0];
    EXPECT_EQ(audio.deviceName(), "null");

    // The mixer still runs.
    auto* s = SceneObject::Create("s")->AddComponent<AudioSource>();
    // 1600 frames at 48 kHz are two engine frames of 800, so the clip ends exactly with the second
    // one.
    s->clip = audiotest::Constant(1600, 48000, 0.5f);
    s->Play();
    engine.RunFrames(2);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(audio.framesMixed(), 1600);
}

// SDL's file-backed driver stands in for sound hardware: what is played is written to a
// file, what the microphone hears is read from one.
class SdlDiskDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test runs that share a temporary folder apart.
        dir = fs::temp_directory_path() / ("kestrel-audio-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        env.Set("SDL_AUDIODRIVER", "disk");
        env.Set("SDL_DISKAUDIOFILE", (dir / "out.raw").string());
        env.Set("SDL_DISKAUDIOFILEIN", (dir / "in.raw").string());
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    ScopedEnv env;
};

TEST_F(SdlDiskDevice, PlaysTheMixAndKeepsEngineTime) {
    // Puts one byte into the input file, so the path given to the driver exists although this test
    // doesn't record.
    std::ofstream(dir / "in.raw").put('\0');
    {
        Engine engine{Engine::Options{1.f / 60.f}};
        ScopedLogCapture log;
        AudioSystem& audio = AudioSystem::Attach(engine, AudioDeviceKind::Sdl);
        ASSERT_EQ(audio.deviceName(), "sdl:disk");
        EXPECT_TRUE(log->Lines().empty());
        auto* s = SceneObject::Create("s")->AddComponent<AudioSource>();
        s->clip = audiotest::Constant(4800, 48000, 0.25f);
        s->Play();
        int done = 0;
        // 4800 frames at 800 per engine frame end in frame 6. The loop stops at the first frame
        // that finds the source idle, and 0 would mean it was still playing after 10.
        for (int f = 1; f <= 10 && !done; ++f) {
            engine.Frame();
            if (!s->isPlaying()) done = f;
        }
        EXPECT_EQ(done, 6) << "the device does not change when a clip ends";
        // The device plays the queued blocks at its own pace.
        const bool written = WaitFor([&] {
            const auto out = ReadFloats(dir / "out.raw");
            // 0.25 is exact in binary, so counting equal floats works. The mono clip goes to both
            // sides, which makes 2 * 4800 values.
            return std::count(out.begin(), out.end(), 0.25f) >= 2 * 4800;
        });
        EXPECT_TRUE(written);
    }
}

TEST_F(SdlDiskDevice, TheMicrophoneRecordsWhatTheDeviceHears) {
    {
        // One second at 16 kHz, rising from 0 to 0.99 and starting over every 100 samples, so lost
        // or shifted samples show. The inner scope closes the file before the device opens it.
        std::ofstream in(dir / "in.raw", std::ios::binary);
        for (int i = 0; i < 16000; ++i) {
            const float v = static_cast<float>(i % 100) / 100.f;
            in.write(reinterpret_cast<const char*>(&v), sizeof v);
        }
    }
    Engine engine{Engine::Options{1.f / 60.f}};
    AudioSystem::Attach(engine, AudioDeviceKind::Sdl);
    ASSERT_FALSE(Microphone::devices().empty());
    auto clip = Microphone::Start("", false, 1, 16000);
    ASSERT_TRUE(clip);
    // Position advances with what the device delivers, also between frames.
    ASSERT_TRUE(WaitFor([] { return Microphone::GetPosition("") >= 3200; }));
    // Compares only the first 3200 samples, 0.2 s, which are known to have arrived; the clip can
    // be read while recording goes on.
    for (int i = 0; i < 3200; ++i) ASSERT_FLOAT_EQ(clip->data()[static_cast<std::size_t>(i)], (i % 100) / 100.f) << i;
    Microphone::End("");
    EXPECT_FALSE(Microphone::IsRecording(""));
}

}  // namespace
