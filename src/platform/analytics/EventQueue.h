#pragma once
// The local queue of analytics events: a JSON-lines file, one event object a line, in the order
// they happened. Events are appended (and flushed to disk) one by one and taken out only when a
// batch has been delivered, by rewriting the file to a temporary name renamed into place. A lock
// file beside it keeps two processes from mixing their writes.
//
// An event: {"id": "<32 hex digits>", "time": "2024-05-01T09:30:00.250Z", "session": 1714555800250,
//            "name": "screen_view", "params": {"screen_name": "screen_view", "screen_class": "menu"}}
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

class EventQueue {
public:
    // Longer lines are no event (ours are a few hundred bytes).
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;

    explicit EventQueue(std::filesystem::path file);

    const std::filesystem::path& file() const { return file_; }
    // Where lines that are no event go: "<name>.rejected.jsonl" beside the queue.
    std::filesystem::path rejectedFile() const;

    // Adds one event at the end. Throws std::runtime_error (and stores nothing) when the folder is
    // missing, the file cannot be written, or the queue would grow beyond `maxBytes`.
    void Append(const nlohmann::json& event, std::uintmax_t maxBytes) const;

    struct Batch {
        std::vector<nlohmann::json> events;  // the oldest ones, in order
        std::size_t malformed = 0;           // lines seen on the way that are no event
        std::string error;                   // set when the queue exists but cannot be read
    };
    // The oldest `max` events. A missing queue is an empty one.
    Batch Peek(std::size_t max) const;

    struct Removal {
        bool ok = true;
        std::size_t removed = 0;   // events taken out
        std::size_t rejected = 0;  // lines that are no event, moved to rejectedFile()
        std::string error;         // when !ok: nothing was changed
    };
    // Takes out the events with these ids, and moves lines that are no event aside.
    Removal Remove(const std::set<std::string>& ids) const;

    // An object with "id", "time", "name" (strings) and "params" (an object).
    static bool IsEvent(const nlohmann::json& j);

private:
    std::filesystem::path LockFile() const;

    std::filesystem::path file_;
};

}  // namespace platform
