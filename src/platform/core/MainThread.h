#pragma once
// The one way other threads hand work to the main thread. Post() may be called from any
// thread; the engine runs what was posted at the start of each frame (before input), in the
// order it was posted, on the main thread. Work posted when no frame follows is dropped when
// the last engine closes, so a thread may post up to its last moment.
#include <cstddef>
#include <functional>

namespace platform {

class MainThread {
public:
    static void Post(std::function<void()> work);
    // Runs what was posted before this call (work posted meanwhile waits for the next frame).
    // The engine calls it; returns how many ran.
    static std::size_t RunPosted();
    // Drops what is waiting (the last engine closing).
    static void DropPosted();
    // True on the thread that made the first engine.
    static bool IsCurrent();
    static void SetCurrentThread();
};

}  // namespace platform
