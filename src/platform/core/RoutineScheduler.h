#pragma once
// Runs started routines and resumes each at the point of the frame its await names.
#include <memory>
#include <vector>

#include "platform/core/Routine.h"

namespace platform {

class RoutineScheduler {
public:
    ~RoutineScheduler();

    // Runs the routine until its first await; empty handle when it ended at once.
    RoutineHandle Start(Routine routine, Component* owner);
    void Stop(const std::shared_ptr<RoutineTask>& task);
    void StopAll(Component* owner);
    void StopEverything();

    void ResumeFrame();        // NextFrame, Seconds, RealSeconds, Condition
    void ResumePhysicsStep();  // after each FixedUpdate
    void ResumeEndOfFrame();

    std::size_t Count() const;

    // The engine's frame and physics step counts, kept here for the awaits.
    std::int64_t frame = 0;
    std::int64_t physicsStep = 0;
    double time = 0;
    double realTime = 0;

    // Waiters of the rarer kinds, so that frames without any skip their scan.
    std::size_t endOfFrameWaiters = 0;
    std::size_t physicsWaiters = 0;

private:
    void Resume(RoutineTask& task);
    void Finish(RoutineTask& task);
    void Compact();

    std::vector<std::shared_ptr<RoutineTask>> tasks_;
    std::size_t finishedSinceCompact_ = 0;
    int depth_ = 0;  // > 0 while resuming: the list is only compacted at depth 0
};

}  // namespace platform
