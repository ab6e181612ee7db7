/*
 * Feeds one input to two readers and aborts when either breaks a promise. The bytes first go
 * straight to the message parser, then to a file that an event queue reads, removes from and reads
 * again. The queue file sits in one temporary folder shared by all inputs of the process, so the
 * queue check resets what the previous input left there before it reads.
 */
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "platform/analytics/EventQueue.h"
#include "platform/analytics/Messaging.h"

namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

void CheckMessage(std::string_view bytes) {
    std::string why;
    const auto message = platform::Messaging::Parse(bytes, &why);
    if (!message) {
        if (why.empty()) std::abort();  // a refusal always says why
        return;
    }
    if (message->from.empty() || message->from.size() > 256) std::abort();
    for (char c : message->from)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
}

void CheckQueue(std::string_view bytes) {
    const platform::EventQueue queue(Folder() / "analytics.jsonl");
    std::filesystem::remove(queue.rejectedFile());
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // Peek reads them.
    std::ofstream(queue.file(), std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const platform::EventQueue::Batch all = queue.Peek(1 << 20);
    for (const auto& e : all.events)
        if (!platform::EventQueue::IsEvent(e)) std::abort();
    std::set<std::string> ids;
    // Only the first event counts as delivered; with no events the set stays empty and Remove must
    // still succeed. Three events with distinct ids and one malformed line should give removed 1,
    // rejected 1 and two left: 2 + 1 = 3.
    if (!all.events.empty()) ids.insert(all.events.front()["id"].get<std::string>());
    const platform::EventQueue::Removal removal = queue.Remove(ids);
    if (!removal.ok) std::abort();
    // Only events are left, all but the delivered ones; nothing else stays behind.
    const platform::EventQueue::Batch left = queue.Peek(1 << 20);
    if (left.malformed != 0 || removal.rejected != all.malformed) std::abort();
    if (left.events.size() + removal.removed != all.events.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckMessage(bytes);
    CheckQueue(bytes);
    return 0;
}
