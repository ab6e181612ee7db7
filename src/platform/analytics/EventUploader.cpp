/*
 * Drives the upload of queued events, one batch at a time. Wake attaches to the running engine and
 * marks the queue as worth a look. The frame hook then calls Pump, which peeks at the oldest
 * events, posts them and remembers their ids. Finished removes exactly those ids on a 2xx answer,
 * or sets a growing pause on failure. Since events leave the queue only after that answer, an
 * interrupted upload leaves them stored and they are sent again later.
 */
#include "platform/analytics/EventUploader.h"

#include <algorithm>
#include <set>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/folders/Settings.h"
#include "platform/log/Log.h"
#include "platform/net/Url.h"
#include "platform/net/WebRequest.h"

namespace platform {
namespace {

constexpr double kMaxRetryInterval = 600;

double Now() { return Engine::HasCurrent() ? Time::realtimeSinceStartup() : 0.0; }

// Negative settings count as 0, so a computed due time is never earlier than now.
double SecondsSetting(const char* key, double def) {
    return std::max(0.0, static_cast<double>(Settings::GetFloat(key, static_cast<float>(def))));
}

}  // namespace

// Shared so that the frame hook, shutdown and request callbacks can hold weak pointers; one that
// fires after the uploader is gone finds nothing to lock and does nothing.
struct EventUploader::State : std::enable_shared_from_this<State> {
    std::function<EventQueue()> queue;
    std::shared_ptr<WebRequest> request;
    // Ids of the batch under way. Events appended during the upload are not in it and so stay
    // queued.
    std::set<std::string> sending;
    bool fullBatch = false;
    double due = 0;
    // Current pause in seconds; 0 until a first failure and again after a delivered batch.
    double backoff = 0;
    bool pending = true;  // the queue may hold events
    bool failing = false;
    std::string reportedAddress;  // the bad address last reported, so that it is reported once
    std::string reportedQueueError;
    Engine* engine = nullptr;
    int hook = 0;

    // Does nothing when this engine is already hooked. For a new engine it drops the old request
    // and its ids; those events are still in the queue and go out with a later batch.
    void Attach() {
        if (!Engine::HasCurrent() || engine == &Engine::Current()) return;
        engine = &Engine::Current();
        request.reset();
        sending.clear();
        due = 0;  // a new engine's clock starts again
        pending = true;
        std::weak_ptr<State> weak = weak_from_this();
        hook = engine->AddHook(FrameStage::Input, [weak] {
            if (auto s = weak.lock()) s->Pump();
        });
        engine->AtShutdown([weak] {
            if (auto s = weak.lock()) {
                // Cleared so that the destructor does not touch a dead engine and a later engine
                // is hooked even if it gets the same address.
                s->engine = nullptr;
                s->request.reset();
                s->sending.clear();
            }
        });
    }

    void Pump() {
        if (request || !pending) return;
        const double now = Now();
        if (now < due) return;
        const double retry = SecondsSetting("analytics.retryInterval", 15);
        if (!Settings::GetBool("analytics.collection", true)) {
            // Stops looking at the settings and the queue each frame until the next Wake sets this
            // again.
            pending = false;
            return;
        }
        const std::string url = Settings::Get("analytics.collectorUrl");
        if (url.empty()) {
            pending = false;
            return;
        }
        const std::string scheme = UrlScheme(url);
        if (scheme != "http" && scheme != "https") {
            if (reportedAddress != url)
                Log::Error("Setting analytics.collectorUrl is not an http or https address; analytics events stay queued");
            reportedAddress = url;
            pending = false;
            return;
        }
        // The clamp keeps a batch between 1 and 1000 events: a setting of 0 sends single events.
        const int batchSize = std::clamp(Settings::GetInt("analytics.batchSize", 50), 1, 1000);
        const EventQueue q = queue();
        EventQueue::Batch batch = q.Peek(static_cast<std::size_t>(batchSize));
        if (!batch.error.empty()) {
            if (reportedQueueError != batch.error) Log::Error("Analytics queue: " + batch.error);
            reportedQueueError = batch.error;
            // At least a second passes even with a retry interval of 0, so an unreadable queue is
            // not read every frame.
            due = now + std::max(retry, 1.0);
            return;
        }
        reportedQueueError.clear();
        if (batch.events.empty()) {
            pending = false;
            // Nothing to send, but the empty id set still lets Remove move the malformed lines
            // aside.
            if (batch.malformed > 0) Tidy(q, {});
            return;
        }
        nlohmann::json body = {{"events", nlohmann::json::array()}};
        for (auto& e : batch.events) {
            // The id must be copied before the event is moved into the body on the next line.
            sending.insert(e["id"].get<std::string>());
            body["events"].push_back(std::move(e));
        }
        fullBatch = body["events"].size() == static_cast<std::size_t>(batchSize);
        auto r = WebRequest::PostJson(url, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        r->SetTimeout(static_cast<float>(SecondsSetting("analytics.uploadTimeout", 30)));
        std::weak_ptr<State> weak = weak_from_this();
        r->OnCompleted([weak](WebRequest& done) {
            if (auto s = weak.lock()) s->Finished(done);
        });
        request = r;
        r->Send();
    }

    // Takes delivered events out and moves lines that are no event aside; false when the queue
    // could not be rewritten.
    bool Tidy(const EventQueue& q, const std::set<std::string>& ids) {
        const EventQueue::Removal removal = q.Remove(ids);
        if (!removal.ok) {
            Log::Error("Analytics queue: " + removal.error + "; delivered events stay queued and are sent again");
            return false;
        }
        if (removal.rejected > 0)
            Log::Error("Analytics queue: " + std::to_string(removal.rejected) + " lines that are no event were moved to " +
                       q.rejectedFile().string());
        return true;
    }

    void Finished(WebRequest& r) {
        const std::set<std::string> ids = std::move(sending);
        sending.clear();
        request.reset();
        const double now = Now();
        const long code = r.responseCode();
        if (r.result() == WebRequestResult::Success && code >= 200 && code < 300) {
            if (!Tidy(queue(), ids)) {
                // pending is still true here, so the batch is tried again after this pause.
                due = now + std::max(SecondsSetting("analytics.retryInterval", 15), 1.0);
                return;
            }
            if (failing) Log::Info("Analytics upload: the collector takes events again");
            failing = false;
            backoff = 0;
            pending = true;
            // A full batch suggests more events are waiting, so the next one follows without a
            // pause: with a batch size of 50, 120 events go as 50, 50 and 20, and only then does
            // the upload interval apply.
            due = fullBatch ? now : now + SecondsSetting("analytics.uploadInterval", 10);
            return;
        }
        const std::string why = r.result() == WebRequestResult::Success ? "HTTP status " + std::to_string(code) : r.error();
        if (!failing)
            Log::Warning("Analytics upload failed (" + why + "); " + std::to_string(ids.size()) + " events stay queued");
        failing = true;
        const double retry = SecondsSetting("analytics.retryInterval", 15);
        // With a retry interval of 15 the pauses run 15, 30, 60, 120, 240, 480, then stay at 600.
        backoff = backoff <= 0 ? retry : std::min(backoff * 2, kMaxRetryInterval);
        due = now + backoff;
        pending = true;
    }
};

EventUploader::EventUploader(std::function<EventQueue()> queue) : state_(std::make_shared<State>()) {
    state_->queue = std::move(queue);
}

EventUploader::~EventUploader() {
    if (state_->engine) state_->engine->RemoveHook(state_->hook);
}

void EventUploader::Wake() {
    state_->Attach();
    state_->pending = true;
}

void EventUploader::Pump() { state_->Pump(); }

bool EventUploader::uploading() const { return static_cast<bool>(state_->request); }

}  // namespace platform
