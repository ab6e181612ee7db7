/*
 * Keeps a running byte count and a peak for each named part behind one mutex, and joins them with
 * figures from the kernel and the C heap into one line of text. The part counts are not measured:
 * they are the sum of what callers pass to Add(), so each owner must subtract what it added.
 */
#include "platform/core/MemoryUse.h"

#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>

namespace platform {
namespace {

struct Counters {
    std::mutex mutex;
    std::map<std::string, MemoryUse::Part, std::less<>> parts;
};

// Never destroyed: owners held by other statics count down after it at exit.
Counters& State() {
    static Counters* counters = new Counters;
    return *counters;
}

std::string Megabytes(std::int64_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MB", double(bytes) / (1024.0 * 1024.0));
    return buf;
}

}  // namespace

void MemoryUse::Add(std::string_view part, std::int64_t bytes) {
    Counters& c = State();
    std::lock_guard lock(c.mutex);
    auto it = c.parts.find(part);
    if (it == c.parts.end()) it = c.parts.emplace(std::string(part), Part{std::string(part), 0, 0}).first;
    it->second.bytes += bytes;
    // Adding 5, then 3, then -6 leaves bytes at 2 and peak at 8.
    if (it->second.bytes > it->second.peak) it->second.peak = it->second.bytes;
}

std::vector<MemoryUse::Part> MemoryUse::Parts() {
    Counters& c = State();
    std::lock_guard lock(c.mutex);
    std::vector<Part> out;
    for (const auto& [name, part] : c.parts) out.push_back(part);
    return out;
}

MemoryUse::Process MemoryUse::ReadProcess() {
    Process p;
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        std::int64_t kb = 0;
        if (key == "VmHWM:" && status >> kb) p.peakResident = kb * 1024;
        else if (key == "VmRSS:" && status >> kb) p.resident = kb * 1024;
        std::string rest;
        // Drops the unit, or the whole value of a key not wanted, so the next read starts at a new
        // line's key.
        std::getline(status, rest);
    }
    return p;
}

std::string MemoryUse::Report() {
    const Process p = ReadProcess();
    const struct mallinfo2 heap = mallinfo2();
    // uordblks leaves out the blocks malloc took straight from mmap, so hblkhd is added.
    std::string s = "Memory: peak " + Megabytes(p.peakResident) + " resident, " + Megabytes(p.resident) +
                    " now, heap in use " + Megabytes(std::int64_t(heap.uordblks + heap.hblkhd));
    for (const Part& part : Parts())
        s += "; " + part.name + " " + Megabytes(part.bytes) + " (peak " + Megabytes(part.peak) + ")";
    return s;
}

}  // namespace platform
