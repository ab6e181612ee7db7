/*
 * Writes a download to a hidden temporary file next to its target and moves it into place in one
 * step. Write and Commit open the file on demand; Commit flushes, closes and renames it, while
 * Discard, also run by the destructor, deletes it. A lock held on the open descriptor marks the
 * file as live, and Open uses such locks to tell leftovers of dead runs from downloads still going
 * on.
 */
#include "platform/net/PartialFile.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {
namespace {

// Reads errno, so it has to be called right after the failed call, before a close or unlink can
// change the value.
std::string ErrnoText(const std::string& what, const std::filesystem::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

// ".NAME.part-XXXXXX", the names Open makes.
bool IsPartialName(const std::string& name) {
    static constexpr std::string_view kTag = ".part-";
    // The shortest match is a dot, one character, the tag and six more: ".a.part-Ab12Cd" has 14
    // characters and its tag starts at 14 - 6 - 6 = 2.
    if (name.size() < 1 + 1 + kTag.size() + 6 || name[0] != '.') return false;
    const std::size_t tag = name.size() - 6 - kTag.size();
    if (name.compare(tag, kTag.size(), kTag) != 0) return false;
    for (std::size_t i = name.size() - 6; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// A partial file nobody holds locked was left by a run that was killed mid-download.
void RemoveStalePartials(const std::filesystem::path& folder) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsPartialName(name) || !it->is_regular_file(ec)) continue;
        // O_NOFOLLOW makes the open fail on a symbolic link, so a link put in place of the file is
        // left alone.
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        // A running download holds this lock, so the attempt fails at once and its file stays.
        // Closing the descriptor releases a lock taken here.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(it->path().c_str());
        ::close(fd);
    }
}

}  // namespace

PartialFile::PartialFile(std::filesystem::path target) : target_(std::move(target)) {}

PartialFile::~PartialFile() { Discard(); }

bool PartialFile::Open(std::string& error) {
    if (fd_ >= 0) return true;
    if (target_.filename().empty()) {
        error = "Not a file name: " + target_.string();
        return false;
    }
    std::error_code ec;
    // A bare name such as "a.bin" has an empty parent path; "." stands for the current folder.
    const auto folder = target_.parent_path().empty() ? std::filesystem::path(".") : target_.parent_path();
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "Cannot create the folder " + folder.string() + ": " + ec.message();
        return false;
    }
    RemoveStalePartials(folder);
    // The same folder means the same file system, which rename needs. The target "data/a.zip"
    // gives "data/.a.zip.part-XXXXXX".
    std::string pattern = (folder / ("." + target_.filename().string() + ".part-XXXXXX")).string();
    // Replaces the X's in place, so pattern holds the real name afterwards.
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error = ErrnoText("Cannot create a file in", folder);
        return false;
    }
    // Held while the download runs, so that another download into this folder knows it is live.
    ::flock(fd_, LOCK_EX | LOCK_NB);
    temp_ = pattern;
    return true;
}

bool PartialFile::Write(std::string_view bytes, std::string& error) {
    if (fd_ < 0 && !Open(error)) return false;
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // The system may take only part of the data: if 4096 of 65536 bytes are written, the next
        // round offers the remaining 61440.
        const ssize_t n = ::write(fd_, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = ErrnoText("Cannot write", temp_);
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// The order matters: data reaches the disk before the rename, so a crash cannot leave the target
// name on unwritten contents. Each failure removes the temporary file and leaves an older target
// untouched.
bool PartialFile::Commit(std::string& error) {
    if (fd_ < 0 && !Open(error)) return false;  // an empty reply still makes an (empty) file
    if (::fsync(fd_) != 0) {
        error = ErrnoText("Cannot flush", temp_);
        Discard();
        return false;
    }
    const int fd = fd_;
    // Cleared before the close, so that Discard cannot close the same number again, even when
    // close reports an error.
    fd_ = -1;
    if (::close(fd) != 0) {
        error = ErrnoText("Cannot close", temp_);
        ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        error = ErrnoText("Cannot move the download to", target_);
        ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    // The temporary name is gone now; with it empty, a later Discard has nothing to delete.
    temp_.clear();
    const auto folder = target_.parent_path().empty() ? std::filesystem::path(".") : target_.parent_path();
    // Flushing the folder makes the rename itself last through a crash. A failure here is ignored,
    // as the complete file is already in place.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void PartialFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

}  // namespace platform
