#pragma once
// A file being downloaded: written under a temporary name beside its target and renamed into
// place only when complete, so a failed or cancelled download leaves no partial file.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

class PartialFile {
public:
    explicit PartialFile(std::filesystem::path target);
    ~PartialFile();  // removes the temporary file unless committed
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // Creates missing parent folders and the temporary file. False with `error` on failure.
    bool Open(std::string& error);
    bool IsOpen() const { return fd_ >= 0; }
    bool Write(std::string_view bytes, std::string& error);
    // Flushes to disk and renames over the target (replacing an older file).
    bool Commit(std::string& error);
    void Discard();

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporaryPath() const { return temp_; }

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
};

}  // namespace platform
