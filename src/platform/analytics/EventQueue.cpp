/*
 * Stores events as one JSON object per line in a file that several processes may use. Append adds
 * a line at the end, Peek reads events from the front without taking them out, and Remove rewrites
 * the file without the ids it is given, so an event that is never removed comes back with the next
 * Peek. Each works under an advisory lock on a separate file, because Remove replaces the queue
 * file itself and a lock on that would stay with the old one.
 */
#include "platform/analytics/EventQueue.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/JsonInput.h"
#include "platform/folders/FileUtil.h"

namespace platform {
namespace {

// Call this straight after the failing call, before another one can change errno.
std::string ErrnoText() { return std::strerror(errno); }

// An open file descriptor, closed at the end of the scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Reports the result of close, since a write error may surface only there. The descriptor is
    // forgotten either way, so the destructor does not close it twice.
    bool Close() {
        if (fd_ < 0) return true;
        const bool ok = ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

private:
    int fd_;
};

// An advisory lock on the queue's lock file, held for the scope.
class QueueLock {
public:
    QueueLock(const std::filesystem::path& file, int operation)
        : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (!fd_) {
            error_ = "cannot open " + file.string() + ": " + ErrnoText();
            return;
        }
        // Waits until the lock is free, as the callers pass no non-blocking flag, and starts again
        // when a signal interrupts the wait. On a real failure the descriptor is closed, which is
        // what makes held() false.
        while (::flock(fd_.get(), operation) != 0) {
            if (errno == EINTR) continue;
            error_ = "cannot lock " + file.string() + ": " + ErrnoText();
            fd_.Close();
            return;
        }
    }
    ~QueueLock() {
        if (fd_) ::flock(fd_.get(), LOCK_UN);
    }
    bool held() const { return static_cast<bool>(fd_); }
    const std::string& error() const { return error_; }

private:
    Fd fd_;
    std::string error_;
};

// Reads a file line by line with a bounded line length.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd), buffer_(64 * 1024) {}

    // The next line without its '\n'; false at the end (or on a read error, see failed()).
    // A line longer than the limit is cut there and `oversize` is set.
    bool Next(std::string& line, bool& oversize) {
        line.clear();
        oversize = false;
        bool any = false;
        for (;;) {
            // At the end of the file a last line without '\n' is still returned. After a read
            // error it is not, so a half-read line is never taken for a whole one.
            if (pos_ == len_ && !Fill()) return any && !failed_;
            any = true;
            const char* start = buffer_.data() + pos_;
            const void* nl = std::memchr(start, '\n', len_ - pos_);
            const std::size_t take = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) : len_ - pos_;
            // With room for 10 more bytes and 25 found, 10 are kept and the position still moves
            // on by 25. The rest of a long line is thus skipped and the next call starts on the
            // next line, while memory stays bounded.
            const std::size_t room = EventQueue::kMaxLineBytes - std::min(line.size(), EventQueue::kMaxLineBytes);
            if (take > room) oversize = true;
            line.append(start, std::min(take, room));
            pos_ += take;
            if (nl) {
                ++pos_;
                return true;
            }
        }
    }
    bool failed() const { return failed_; }

private:
    // Overwrites the buffer, so it may run only once all of it has been consumed. End of file and
    // error both return false; failed_ tells them apart.
    bool Fill() {
        for (;;) {
            const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed_ = true;
            pos_ = 0;
            len_ = n > 0 ? static_cast<std::size_t>(n) : 0;
            return n > 0;
        }
    }

    int fd_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0, len_ = 0;
    bool failed_ = false;
};

bool IsBlank(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

nlohmann::json ParseLine(const std::string& line, bool oversize) {
    // A cut line is not worth parsing; the null value returned is no object, so IsEvent refuses
    // it.
    if (oversize) return nlohmann::json();
    // A line that is not a bounded JSON value counts as a damaged line, like any other bad line.
    auto j = ParseJson(line, nullptr, JsonLimits{line.size(), 32});
    return j ? std::move(*j) : nlohmann::json(nlohmann::json::value_t::discarded);
}

}  // namespace

EventQueue::EventQueue(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path EventQueue::rejectedFile() const {
    // For a queue file "events.jsonl" this gives "events.rejected.jsonl" in the same folder, and
    // the lock file below is "events.jsonl.lock".
    return file_.parent_path() / (file_.stem().string() + ".rejected.jsonl");
}

std::filesystem::path EventQueue::LockFile() const { return file_.parent_path() / (file_.filename().string() + ".lock"); }

// The least a line must have to count as an event: an id of 1 to 64 bytes, text in "time" and
// "name", and an object in "params". Remove relies on this when it reads the id as a string
// without a further check.
bool EventQueue::IsEvent(const nlohmann::json& j) {
    if (!j.is_object()) return false;
    const auto id = j.find("id");
    if (id == j.end() || !id->is_string() || id->get_ref<const std::string&>().empty() ||
        id->get_ref<const std::string&>().size() > 64)
        return false;
    for (const char* key : {"time", "name"}) {
        const auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return false;
    }
    const auto params = j.find("params");
    return params != j.end() && params->is_object();
}

void EventQueue::Append(const nlohmann::json& event, std::uintmax_t maxBytes) const {
    std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The text must stay below the reader's limit, or the stored line could come back as oversize
    // and be refused.
    if (line.size() >= kMaxLineBytes) throw std::runtime_error("the event is too large for the event queue");
    QueueLock lock(LockFile(), LOCK_EX);
    if (!lock.held()) throw std::runtime_error("the event queue is not writable: " + lock.error());
    // Declared after the lock, so on every way out the file is closed before the lock is released.
    Fd fd(::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
    if (!fd) throw std::runtime_error("cannot open the event queue " + file_.string() + ": " + ErrnoText());
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw std::runtime_error("cannot read the event queue: " + ErrnoText());
    // Taken under the lock, so no other user of the lock can change it; the last-byte check, the
    // limit and the roll-back below all depend on it.
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    // A line cut short by a crash must not swallow the next event.
    if (size > 0) {
        Fd reader(::open(file_.c_str(), O_RDONLY | O_CLOEXEC));
        char last = '\n';
        // A file ending in a fragment such as {"id":"a gets a '\n' first, so the fragment becomes
        // a damaged line of its own. If the last byte cannot be read, nothing is added.
        if (reader && ::pread(reader.get(), &last, 1, st.st_size - 1) == 1 && last != '\n') line.insert(0, "\n");
    }
    line += '\n';
    // The line break counts too. With a limit of 1048576 bytes and 1048500 in use, a 76-byte line
    // fits and a 77-byte line is refused.
    if (size + line.size() > maxBytes)
        throw std::runtime_error("the event queue is full (" + std::to_string(maxBytes >> 20) +
                                 " MiB); the event is not stored");
    // The sync puts the event on disk before Append returns. On failure the file is cut back to
    // its earlier size, and the error text is taken first because ftruncate may change errno.
    if (!WriteAll(fd.get(), line) || ::fdatasync(fd.get()) != 0) {
        const std::string why = ErrnoText();
        if (::ftruncate(fd.get(), st.st_size) != 0) {
            // The partial line stays; readers skip it as no event.
        }
        throw std::runtime_error("cannot write the event queue " + file_.string() + ": " + why);
    }
    if (!fd.Close()) throw std::runtime_error("cannot write the event queue " + file_.string() + ": " + ErrnoText());
}

EventQueue::Batch EventQueue::Peek(std::size_t max) const {
    Batch batch;
    QueueLock lock(LockFile(), LOCK_SH);
    Fd fd(::open(file_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        // A queue file that does not exist yet is an empty queue, not an error.
        if (errno != ENOENT) batch.error = "cannot read " + file_.string() + ": " + ErrnoText();
        return batch;
    }
    LineReader reader(fd.get());
    std::string line;
    bool oversize = false;
    // The count is tested before reading, so no line is consumed beyond the last event wanted;
    // malformed covers only the lines passed on the way.
    while (batch.events.size() < max && reader.Next(line, oversize)) {
        if (IsBlank(line)) continue;
        nlohmann::json j = ParseLine(line, oversize);
        if (IsEvent(j))
            batch.events.push_back(std::move(j));
        else
            ++batch.malformed;
    }
    // Events read before the error are still returned along with it.
    if (reader.failed()) batch.error = "cannot read " + file_.string() + ": " + ErrnoText();
    return batch;
}

EventQueue::Removal EventQueue::Remove(const std::set<std::string>& ids) const {
    Removal result;
    // Clears the counts as well, so a failed call never reports events as removed; the caller must
    // expect to see them again.
    auto fail = [&result](std::string why) {
        result = Removal{};
        result.ok = false;
        result.error = std::move(why);
        return result;
    };
    QueueLock lock(LockFile(), LOCK_EX);
    if (!lock.held()) return fail(lock.error());
    Fd in(::open(file_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) {
        if (errno == ENOENT) return result;
        return fail("cannot read " + file_.string() + ": " + ErrnoText());
    }

    std::string kept, rejected;
    bool changed = false;
    LineReader reader(in.get());
    std::string line;
    bool oversize = false;
    while (reader.Next(line, oversize)) {
        // Blank lines are dropped, and that alone is enough to have the file rewritten.
        if (IsBlank(line)) {
            changed = true;
            continue;
        }
        const nlohmann::json j = ParseLine(line, oversize);
        if (!IsEvent(j)) {
            rejected += line + '\n';
            ++result.rejected;
            changed = true;
        } else if (ids.count(j["id"].get<std::string>())) {
            ++result.removed;
            changed = true;
        } else {
            kept += line + '\n';
        }
    }
    // Must come before the rewrite: kept holds only what was read so far, and writing it would
    // lose the events after the error.
    if (reader.failed()) return fail("cannot read " + file_.string() + ": " + ErrnoText());
    in.Close();
    if (!changed) return result;

    if (!rejected.empty()) {
        // When the lines cannot be set aside they stay in the queue; nothing is thrown away.
        Fd out(::open(rejectedFile().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
        // The damaged lines are synced to their own file before the queue is rewritten, so a crash
        // in between leaves them in both files and not in neither.
        if (!out || !WriteAll(out.get(), rejected) || ::fdatasync(out.get()) != 0 || !out.Close()) {
            // They go back in front of the kept events and the count returns to 0, since none has
            // left the queue.
            kept.insert(0, rejected);
            result.rejected = 0;
        }
    }

    std::string why;
    // The new content replaces the file as a whole, so an interrupted rewrite does not leave a
    // half-written queue.
    if (!WriteFileAtomic(file_, kept, &why, FileAccess::OwnerOnly)) return fail("cannot rewrite the event queue: " + why);
    return result;
}

}  // namespace platform
