// One input as the preference store file. Whatever it holds, the store opens on disk (a file
// that is not a usable store is kept aside, byte for byte, and a fresh one made), every key it
// lists reads back, and a value set afterwards is found again after reopening.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../common/FuzzSupport.h"
#include "platform/folders/FileUtil.h"
#include "platform/prefs/PrefsStore.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "prefs store: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::Quiet();
    namespace fs = std::filesystem;
    const fs::path dir = fuzz_support::Scratch() / "prefs";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const fs::path file = dir / "prefs.db";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!platform::WriteFileAtomic(file, bytes)) Fail("scratch file not written");

    auto store = platform::PrefsStore::Open(file);
    if (!store || !store->IsPersistent()) Fail("a writable folder gave no store on disk");
    if (fs::exists(dir / "prefs.db.corrupt", ec) &&
        platform::ReadFile(dir / "prefs.db.corrupt", size + 1).value_or(std::string()) != bytes)
        Fail("the file set aside is not the file that was there");
    for (const auto& entry : store->Keys()) {
        const auto again = store->Entry(entry.key);
        if (!again || again->type != entry.type || again->value != entry.value) Fail("a listed key reads back otherwise");
        (void)store->GetString(entry.key);
        (void)store->GetInt(entry.key);
        (void)store->GetFloat(entry.key);
    }
    if (!store->SetString("fuzz.check", "kept")) return 0;  // damage found while writing is only reported
    store.reset();
    store = platform::PrefsStore::Open(file);
    if (store->GetString("fuzz.check") != "kept") Fail("a value that was stored is gone after reopening");
    return 0;
}
