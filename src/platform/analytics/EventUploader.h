#pragma once
// Sends queued analytics events to the collector in batches (an HTTP POST of
// {"events": [...]}) and takes them out of the queue only once the collector answered with a
// 2xx status. A failed upload keeps them for the next try, with a growing pause; events still
// queued when the app quits go with a later run. Without a collector address nothing is sent.
//
// Settings: "analytics.collectorUrl" (http or https; empty: keep everything local),
// "analytics.batchSize" (50), "analytics.uploadInterval" (seconds between batches, 10),
// "analytics.retryInterval" (first pause after a failure, 15; doubled up to 600),
// "analytics.uploadTimeout" (30). Times are the engine's real time, so scripted runs repeat.
#include <functional>
#include <memory>

#include "platform/analytics/EventQueue.h"

namespace platform {

class EventUploader {
public:
    explicit EventUploader(std::function<EventQueue()> queue);
    ~EventUploader();
    EventUploader(const EventUploader&) = delete;
    EventUploader& operator=(const EventUploader&) = delete;

    // There may be new events: hooks the running engine (once per engine) and looks at the queue
    // again when the next batch is due.
    void Wake();
    // Sends a batch when one is due and none is under way (the frame hook calls it).
    void Pump();
    bool uploading() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace platform
