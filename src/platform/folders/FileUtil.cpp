/*
 * Replaces files in one step, reads whole files up to a limit, and tests whether names and paths
 * stay within a folder. A write goes to a new temporary file, is flushed, and is then renamed over
 * the target, so readers see the old content or the new. SafeJoin judges a name by its text alone,
 * while IsInsideFolder resolves symlinks on disk.
 */
#include "platform/folders/FileUtil.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Linux allows 255 bytes for a name and 4096 for a path including its closing zero, hence 4095.
constexpr std::size_t kMaxPartBytes = 255;
constexpr std::size_t kMaxPathBytes = 4095;

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Reads errno, so it has to come before a close or unlink that could overwrite it.
std::string ErrnoText(const std::string& what, const std::filesystem::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

// Stays in the target's folder because rename cannot cross file systems. The pid separates
// processes and the counter separates calls: "a.txt" in process 42 gives ".a.txt.tmp-42-0", then
// ".a.txt.tmp-42-1".
std::filesystem::path TempNameBeside(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    std::string name = "." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                       std::to_string(counter.fetch_add(1));
    return path.parent_path() / name;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // May take fewer bytes than offered: if 4 of 10 are written, the next round offers the
        // other 6.
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

void SyncFolder(const std::filesystem::path& folder) {
    // The parent of a bare file name is empty, which stands for the current folder.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string* error,
                     FileAccess access) {
    if (path.filename().empty()) {
        SetError(error, "not a file name: " + path.string());
        return false;
    }
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = TempNameBeside(path);
        // O_EXCL refuses a name that exists, such as a leftover temporary file, and the next
        // attempt uses the next counter value.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    access == FileAccess::OwnerOnly ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        SetError(error, ErrnoText("cannot create", temp));
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    if (!ok) SetError(error, ErrnoText("cannot write", temp));
    // Flushed before the rename; otherwise a crash could leave the final name on a file whose data
    // never reached the disk.
    if (ok && ::fsync(fd) != 0) {
        SetError(error, ErrnoText("cannot flush", temp));
        ok = false;
    }
    // Closes in every case, but reports its own error only if nothing failed earlier, so the first
    // reason is kept.
    if (::close(fd) != 0 && ok) {
        SetError(error, ErrnoText("cannot close", temp));
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        SetError(error, ErrnoText("cannot rename into place", path));
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Makes the rename itself durable. Its failure is not reported, since the new content is
    // already in place.
    SyncFolder(path.parent_path());
    return true;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path, std::size_t maxBytes, std::string* error) {
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the check for a regular
    // file then refuses it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        SetError(error, ErrnoText("cannot open", path));
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        SetError(error, "not a regular file: " + path.string());
        ::close(fd);
        return std::nullopt;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        SetError(error, path.string() + " is larger than " + std::to_string(maxBytes) + " bytes");
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t have = 0;
    // Read one byte past the limit so a file that grew since fstat is caught, not cut short.
    char extra[4096];
    // Fills the size fstat gave, then reads on into extra until the end. With a size of 10 and a
    // limit of 12, a file grown to 11 is returned whole, while one grown to 15 fails.
    for (;;) {
        char* dest = have < out.size() ? out.data() + have : extra;
        std::size_t room = have < out.size() ? out.size() - have : sizeof extra;
        ssize_t n = ::read(fd, dest, room);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(error, ErrnoText("cannot read", path));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        if (dest == extra) out.append(extra, static_cast<std::size_t>(n));
        have += static_cast<std::size_t>(n);
        if (have > maxBytes) {
            SetError(error, path.string() + " is larger than " + std::to_string(maxBytes) + " bytes");
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    // Cuts off the unused zeros if the file shrank after fstat.
    out.resize(have);
    return out;
}

bool IsSafeRelativePath(std::string_view name) {
    if (name.empty() || name.size() > kMaxPathBytes || name.front() == '/') return false;
    std::size_t partStart = 0;
    // The extra pass at i == size() checks the last part. "a//b" has an empty part at 2 and "a/"
    // an empty last one, so both are refused.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size()) {
            unsigned char c = static_cast<unsigned char>(name[i]);
            if (c < 0x20 || c == 0x7f || c == '\\') return false;
            if (c != '/') continue;
        }
        std::string_view part = name.substr(partStart, i - partStart);
        if (part.empty() || part == "." || part == ".." || part.size() > kMaxPartBytes) return false;
        partStart = i + 1;
    }
    return true;
}

std::optional<std::filesystem::path> SafeJoin(const std::filesystem::path& folder, std::string_view name) {
    if (!IsSafeRelativePath(name)) return std::nullopt;
    return folder / std::filesystem::path(std::string(name));
}

bool IsInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::error_code ec;
    // weakly_canonical accepts a path whose last parts do not exist yet.
    auto inner = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    if (ec) return false;
    auto outer = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
    if (ec) return false;
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        // A trailing separator shows up as an empty last part; it does not count.
        if (o->empty() && std::next(o) == outer.end()) break;
        // Compares whole parts: "/data/app2" is not inside "/data/app", though the text begins the
        // same. The folder itself counts as inside.
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

}  // namespace platform
