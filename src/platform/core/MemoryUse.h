#pragma once
// Bytes held by the big owners of memory (card pictures, decoded sounds, ...), by part, with the
// peak of each, and the process's peak resident memory: what `kestrel --memory-report` prints.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class MemoryUse {
public:
    struct Part {
        std::string name;
        std::int64_t bytes = 0;  // held now
        std::int64_t peak = 0;   // most held at once
    };
    struct Process {
        std::int64_t peakResident = 0;  // bytes; VmHWM of /proc/self/status, 0 where unknown
        std::int64_t resident = 0;      // VmRSS
    };

    // Counts `bytes` more (fewer when negative) under `part`. Any thread.
    static void Add(std::string_view part, std::int64_t bytes);
    // Every part counted so far, in name order.
    static std::vector<Part> Parts();
    static Process ReadProcess();
    // "Memory: peak 143.2 MB resident, 120.4 MB now, heap in use 3.1 MB; card pictures 0.0 MB
    // (peak 19.3 MB), ...": the heap figure counts what is allocated and not freed.
    static std::string Report();
};

}  // namespace platform
