/*
 * Keeps measured focal lengths in a small JSON file, newest entry first. Recall and Remember both
 * go through Read, which skips single bad entries but reports a file of the wrong overall shape as
 * damaged. Nothing but the path is held between calls: Remember reads the file, puts the new lens
 * in front of the old ones and writes the whole list back.
 */
#include "platform/tracking/LensMemory.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/JsonInput.h"
#include "platform/folders/FileUtil.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxFileBytes = 64u << 10;
constexpr std::size_t kMaxCameraName = 4096;
constexpr int kMaxSide = 16384;

// Used on both reading and writing, so a lens that Remember accepts also passes in Read. At a
// width of 1280 the focal length must lie between 51.2 and 15360 pixels.
bool Plausible(const KnownLens& l) {
    // Focal lengths for fields of view between about 5 and 170 degrees.
    const int w = l.frameSize.width;
    return w > 0 && l.frameSize.height > 0 && w <= kMaxSide && l.frameSize.height <= kMaxSide && std::isfinite(l.focalPx) &&
           l.focalPx > 0.04 * w && l.focalPx < 12.0 * w;
}

}  // namespace

LensMemory::LensMemory(fs::path cacheDir) {
    if (!cacheDir.empty()) file_ = cacheDir / kFileName;
}

std::vector<LensMemory::Entry> LensMemory::Read(bool& ok) const {
    ok = true;
    std::vector<Entry> entries;
    std::error_code ec;
    // No folder or no file yet is a normal first start, so `ok` stays true and no warning follows.
    if (file_.empty() || !fs::exists(file_, ec)) return entries;
    std::string error;
    auto json = ReadJsonFile(file_, &error, JsonLimits{kMaxFileBytes, 8});
    if (!json || !json->is_object() || !json->contains("lenses") || !(*json)["lenses"].is_array()) {
        ok = false;
        return entries;
    }
    for (const auto& item : (*json)["lenses"]) {
        if (!item.is_object()) continue;
        auto camera = item.find("camera"), width = item.find("width"), height = item.find("height"), focal = item.find("focalPx");
        if (camera == item.end() || width == item.end() || height == item.end() || focal == item.end()) continue;
        if (!camera->is_string() || !width->is_number_integer() || !height->is_number_integer() || !focal->is_number()) continue;
        Entry e;
        e.camera = camera->get<std::string>();
        if (e.camera.size() > kMaxCameraName) continue;
        const auto w = width->get<std::int64_t>(), h = height->get<std::int64_t>();
        // The range is checked in 64 bits, before the casts to int: a width of 4294967936 would
        // otherwise wrap to 640 and look valid.
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) continue;
        e.lens.frameSize = cv::Size(int(w), int(h));
        e.lens.focalPx = focal->get<double>();
        if (!Plausible(e.lens)) continue;
        entries.push_back(std::move(e));
    }
    return entries;
}

std::vector<KnownLens> LensMemory::Recall(const std::string& camera) const {
    bool ok = true;
    std::vector<Entry> entries = Read(ok);
    if (!ok) Log::Warning("Camera lens file is unreadable, starting from the configured lens: " + file_.string());
    std::vector<KnownLens> out;
    for (const auto& e : entries)
        if (e.camera == camera) out.push_back(e.lens);
    return out;
}

bool LensMemory::Remember(const std::string& camera, const KnownLens& lens) const {
    if (file_.empty() || camera.size() > kMaxCameraName || !Plausible(lens)) return false;
    bool ok = true;
    std::vector<Entry> entries = Read(ok);  // a damaged file is replaced
    nlohmann::json list = nlohmann::json::array();
    // The new lens goes in first because the loop below stops at kMaxEntries: with 16 other lenses
    // stored, the 15 newest stay and the last one drops out.
    list.push_back({{"camera", camera}, {"width", lens.frameSize.width}, {"height", lens.frameSize.height}, {"focalPx", lens.focalPx}});
    for (const auto& e : entries) {
        if (int(list.size()) >= kMaxEntries) break;
        // The old lens for this camera and size is left out, since the entry already in front
        // replaces it.
        if (e.camera == camera && e.lens.frameSize == lens.frameSize) continue;
        list.push_back({{"camera", e.camera}, {"width", e.lens.frameSize.width}, {"height", e.lens.frameSize.height},
                        {"focalPx", e.lens.focalPx}});
    }
    nlohmann::json doc = {{"lenses", list}};
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    std::string error;
    if (!WriteFileAtomic(file_, doc.dump(1) + "\n", &error)) {
        Log::Warning("Camera lens file could not be written: " + file_.string() + " (" + error + ")");
        return false;
    }
    return true;
}

}  // namespace platform
