#pragma once
// Counts of the last drawn frame, for tests and the benchmark.
#include <cstdint>

namespace platform {

struct RenderStats {
    std::int64_t frames = 0;  // frames drawn since the renderer started
    int cameras = 0;          // cameras drawn in the last frame
    int drawCalls = 0;
    std::int64_t triangles = 0;
    int canvases = 0;
    int glyphs = 0;
    int blurs = 0;
};

}  // namespace platform
