// Writes the seed corpus of fuzz_prefs into the folder named: stores made by the store itself
// (empty, with keys of every type, with a long value over several pages).
//   ./fuzz/prefs/fuzz_prefs_seeds fuzz/prefs/corpus
#include <cstdio>
#include <filesystem>
#include <string>

#include "../common/FuzzSupport.h"
#include "platform/folders/FileUtil.h"
#include "platform/prefs/PrefsStore.h"

namespace {

bool Seed(const std::filesystem::path& out, const char* name, void (*fill)(platform::PrefsStore&)) {
    const auto file = fuzz_support::Scratch() / name;
    {
        auto store = platform::PrefsStore::Open(file);
        fill(*store);
    }  // closing folds the log into the file
    const auto bytes = platform::ReadFile(file, std::size_t(1) << 20);
    return bytes && platform::WriteFileAtomic(out / name, *bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_prefs_seeds FOLDER\n");
        return 2;
    }
    fuzz_support::Quiet();
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    bool ok = Seed(out, "empty.db", [](platform::PrefsStore&) {});
    ok = ok && Seed(out, "kinds.db", [](platform::PrefsStore& s) {
        s.SetString("lang", "ar");
        s.SetInt("muteBGM", 1);
        s.SetFloat("volume", 0.75f);
        s.SetString("empty", "");
    });
    ok = ok && Seed(out, "long.db", [](platform::PrefsStore& s) {
        s.SetString("long", std::string(9000, 'x'));
        for (int i = 0; i < 40; ++i) s.SetInt("key" + std::to_string(i), i * 1000);
    });
    if (!ok) {
        std::fprintf(stderr, "seeds could not be written\n");
        return 1;
    }
    std::printf("seeds written to %s\n", out.string().c_str());
    return 0;
}
