/*
 * Packs named byte blobs into one buffer and reads them back as assets. The layout is an 8-byte
 * magic, a 32-bit entry count, then per entry a 16-bit name length, the name, a 32-bit data length
 * and the data, with little-endian numbers. LoadFromMemory copies the entries into a bundle;
 * LoadTyped finds one, decodes it through Resources and caches the result. Callers own the
 * bundles: a shared list tracks them by weak pointers until Unload drops the entries and takes the
 * bundle off the list.
 */
#include "platform/assets/AssetBundle.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/core/Resources.h"
#include "platform/folders/FileUtil.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

constexpr char kMagic[8] = {'K', 'B', 'U', 'N', 'D', 'L', 'E', '1'};
constexpr std::size_t kMaxBundleBytes = 512u << 20;
constexpr std::uint32_t kMaxEntries = 100000;

std::vector<std::weak_ptr<AssetBundle>>& Loaded() {
    static std::vector<std::weak_ptr<AssetBundle>> bundles;
    return bundles;
}

struct Reader {
    // Referenced, not copied: the buffer must outlive the Reader.
    const std::string& bytes;
    std::size_t pos = 0;
    bool Take(std::size_t n, const char** out) {
        // pos never passes the end, so the subtraction cannot wrap, while pos + n might for a huge
        // n. A failed read leaves pos where it was.
        if (n > bytes.size() - pos) return false;
        *out = bytes.data() + pos;
        pos += n;
        return true;
    }
    bool U16(std::uint32_t* v) {
        const char* p;
        if (!Take(2, &p)) return false;
        *v = static_cast<std::uint8_t>(p[0]) | static_cast<std::uint8_t>(p[1]) << 8;
        return true;
    }
    bool U32(std::uint32_t* v) {
        const char* p;
        if (!Take(4, &p)) return false;
        *v = 0;
        // Highest byte first: 2C 01 00 00 becomes 0, 0, 1, then 1 * 256 + 44 = 300.
        for (int i = 3; i >= 0; --i) *v = *v << 8 | static_cast<std::uint8_t>(p[i]);
        return true;
    }
};

void PutU16(std::string& s, std::uint32_t v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8 & 0xff));
}

void PutU32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xff));
}

std::string Extension(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace

std::string AssetBundle::Build(const std::map<std::string, std::string>& entries) {
    std::string out(kMagic, sizeof(kMagic));
    PutU32(out, static_cast<std::uint32_t>(entries.size()));
    for (const auto& [name, data] : entries) {
        PutU16(out, static_cast<std::uint32_t>(name.size()));
        out += name;
        PutU32(out, static_cast<std::uint32_t>(data.size()));
        out += data;
    }
    return out;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(const std::string& bytes, const std::string& name) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AssetBundle> {
        Log::Error("Asset bundle " + name + " cannot be read: " + why);
        return nullptr;
    };
    // At least 12 bytes, the magic and the count, so the Reader starts inside the buffer.
    if (bytes.size() < sizeof(kMagic) + 4 || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0)
        return fail("not an asset bundle");
    Reader r{bytes, sizeof(kMagic)};
    std::uint32_t count = 0;
    if (!r.U32(&count) || count > kMaxEntries) return fail("bad entry count");
    auto bundle = std::make_shared<AssetBundle>();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t nameLen = 0, dataLen = 0;
        const char *n = nullptr, *d = nullptr;
        if (!r.U16(&nameLen) || nameLen == 0 || !r.Take(nameLen, &n)) return fail("entry " + std::to_string(i) + " is cut short");
        if (!r.U32(&dataLen) || !r.Take(dataLen, &d)) return fail("entry " + std::to_string(i) + " is cut short");
        std::string entryName(n, nameLen);
        if (!IsSafeRelativePath(entryName)) return fail("bad entry name");
        // A repeated name keeps the later data.
        bundle->entries_[entryName] = std::string(d, dataLen);
    }
    if (r.pos != bytes.size()) return fail("trailing bytes");
    bundle->SetName(name);
    // Listed only once everything has parsed, so a failed load does not show up among the loaded
    // bundles.
    Loaded().push_back(bundle);
    return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
    auto bytes = ReadFile(path, kMaxBundleBytes);
    if (!bytes) {
        Log::Error("Asset bundle " + path + " cannot be read: missing or too large");
        return nullptr;
    }
    return LoadFromMemory(*bytes, std::filesystem::path(path).filename().string());
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> out;
    if (!loaded_) return out;
    for (const auto& [name, data] : entries_) out.push_back(name);
    return out;
}

// The returned pointer refers into entries_ and is valid only until Unload; fullName is written
// only on a match.
const std::string* AssetBundle::Find(const std::string& name, std::string* fullName) const {
    if (!loaded_) return nullptr;
    if (auto it = entries_.find(name); it != entries_.end()) {
        *fullName = it->first;
        return &it->second;
    }
    // Second try without the extension: "ui/icon" finds "ui/icon.png". The folder part must still
    // match, and the first fit wins if several extensions share a name.
    for (const auto& [entry, data] : entries_) {
        const auto dot = entry.rfind('.');
        if (dot != std::string::npos && entry.compare(0, dot, name) == 0 && dot == name.size()) {
            *fullName = entry;
            return &data;
        }
    }
    return nullptr;
}

bool AssetBundle::Contains(const std::string& name) const {
    std::string full;
    return Find(name, &full) != nullptr;
}

std::shared_ptr<Asset> AssetBundle::LoadTyped(const std::string& name, const std::type_info& type) {
    std::string full;
    const std::string* data = Find(name, &full);
    if (!data) return nullptr;
    // The type is part of the key, so one entry loaded as two types gives two assets.
    const std::string cacheKey = full + "|" + type.name();
    if (auto it = loadedAssets_.find(cacheKey); it != loadedAssets_.end()) return it->second;
    auto asset = Resources::LoadFromBytes(type, Extension(full), *data, this->name() + "/" + full);
    // Failures are not cached; the next call decodes again.
    if (!asset) return nullptr;
    asset->SetName(std::filesystem::path(full).stem().string());
    loadedAssets_[cacheKey] = asset;
    return asset;
}

// Without the flag the bundle keeps its references to loaded assets, but LoadTyped no longer
// returns them, since Find fails first. With it they are dropped, and assets held elsewhere live
// on.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    loaded_ = false;
    entries_.clear();
    if (unloadAllLoadedObjects) loadedAssets_.clear();
    auto& all = Loaded();
    std::erase_if(all, [this](const std::weak_ptr<AssetBundle>& w) {
        auto b = w.lock();
        return !b || b.get() == this;
    });
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
    // The loop runs over a copy holding strong references, because each Unload erases from
    // Loaded().
    for (auto& b : GetAllLoadedAssetBundles()) b->Unload(unloadAllObjects);
    Loaded().clear();
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
    std::vector<std::shared_ptr<AssetBundle>> out;
    for (auto& w : Loaded())
        if (auto b = w.lock(); b && b->loaded_) out.push_back(b);
    return out;
}

}  // namespace platform
