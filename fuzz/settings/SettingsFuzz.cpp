// The settings file from arbitrary bytes: never a crash, and every key reads as some string.
#include <cstdint>

#include "../common/FuzzSupport.h"
#include "platform/folders/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::Quiet();
    const auto file = fuzz_support::WriteScratch("settings.json", data, size);
    platform::Settings::Load(file);
    for (const char* key : {"camera.device", "server.url", "gyro.device", "a.b.c", "vr.eyeSeparation"}) {
        (void)platform::Settings::Get(key);
        (void)platform::Settings::GetInt(key);
        (void)platform::Settings::GetFloat(key);
        (void)platform::Settings::GetBool(key);
    }
    return 0;
}
