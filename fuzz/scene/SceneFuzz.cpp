// Scene files and scripts from arbitrary bytes: either a clean error or a loaded scene.
#include <cstdint>
#include <string>

#include "platform/ar/ArSession.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneManager.h"
#include "platform/log/Log.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/UiSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static initialiser runs once per process, so one sink is added however many inputs follow.
    static bool quiet = [] {
        platform::Log::AddSink(std::make_shared<platform::LogCapture>());  // keeps the console quiet
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // With exceptions turned off by the last argument, malformed text comes back as a discarded
    // value instead of a throw.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return 0;
    platform::Engine engine{platform::Engine::Options{1.f / 60.f}};
    platform::UiSystem::Install(engine);
    platform::ArSession::Install(engine);
    // SceneFileError is the one accepted refusal here; an exception of another type leaves the
    // target and counts as a crash.
    try {
        engine.scenes().LoadFromJson("fuzz", j, platform::LoadSceneMode::Single, "fuzz.json");
        engine.Frame();
        (void)platform::SceneFile::DumpScenes();
    } catch (const platform::SceneFileError&) {
    }
    // The same JSON is also tried as a script, even when it was refused as a scene.
    try {
        platform::ScriptRunner runner(engine);
        runner.output = [](const std::string&) {};
        runner.Load(j);
    } catch (const platform::ScriptError&) {
    }
    return 0;
}
