// Writes the seed corpus of fuzz_refcache into the folder named: the real cache of the fixed
// database in each input mode, and a few damaged forms of it. Rerun after a cache format change:
//   ./fuzz/tracking/fuzz_refcache_seeds fuzz/tracking/corpus
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "../common/FuzzSupport.h"
#include "RefCacheSetup.h"
#include "platform/folders/FileUtil.h"

namespace {

void Write(const std::filesystem::path& dir, const std::string& name, std::uint8_t mode, const std::string& file) {
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.put(char(mode));
    out.write(file.data(), std::streamsize(file.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_refcache_seeds FOLDER\n");
        return 2;
    }
    fuzz_support::Quiet();
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    platform::ReferenceDatabase db;
    db.Build(refcache::Targets(), fuzz_support::Scratch() / "seeds", refcache::Params());
    const std::string file = platform::ReadFile(db.CacheFile(), std::size_t(1) << 30).value_or(std::string());
    if (file.size() < refcache::kHeaderBytes + 8) {
        std::fprintf(stderr, "no cache was written\n");
        return 1;
    }
    const std::string body = file.substr(0, file.size() - 8);
    Write(dir, "whole", 0, file);
    Write(dir, "sealed", refcache::kSeal, body);
    Write(dir, "sealed_real_header", refcache::kSeal | refcache::kRealHeader, body);
    Write(dir, "sealed_half", refcache::kSeal | refcache::kRealHeader, body.substr(0, body.size() / 2));
    Write(dir, "sealed_header_only", refcache::kSeal | refcache::kRealHeader, body.substr(0, refcache::kHeaderBytes + 8));
    Write(dir, "truncated", 0, file.substr(0, file.size() - 1));
    std::string counts = body;
    counts[refcache::kHeaderBytes + 7] = char(0x7F);  // feature count far beyond the file
    Write(dir, "sealed_feature_count", refcache::kSeal | refcache::kRealHeader, counts);
    std::printf("seeds written to %s (%d features)\n", dir.string().c_str(), db.FeatureCount());
    return 0;
}
