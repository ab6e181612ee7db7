#pragma once
// The lenses the tracker has measured, per camera source and frame size, kept in the tracking
// cache folder so that the next start with the same camera begins with its focal length.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace platform {

struct KnownLens {
    cv::Size frameSize;
    double focalPx = 0;
};

class LensMemory {
public:
    static constexpr const char* kFileName = "lenses.json";
    static constexpr int kMaxEntries = 16;

    // `cacheDir` empty: nothing is remembered.
    explicit LensMemory(std::filesystem::path cacheDir);

    // The lenses measured before for `camera` (a camera setting such as "webcam:0"), one per frame
    // size. A file that cannot be read or parsed gives none and one warning.
    std::vector<KnownLens> Recall(const std::string& camera) const;

    // Stores (or replaces) the lens of `camera` at this frame size; the most recently stored
    // entries are kept. False, with one warning, when the file cannot be written.
    bool Remember(const std::string& camera, const KnownLens& lens) const;

    std::filesystem::path File() const { return file_; }

private:
    struct Entry {
        std::string camera;
        KnownLens lens;
    };
    // Entries in the file, newest first; empty (and `ok` false) for a damaged file.
    std::vector<Entry> Read(bool& ok) const;

    std::filesystem::path file_;
};

}  // namespace platform
