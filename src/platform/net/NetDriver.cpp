/*
 * Runs HTTP transfers for many requests on one shared libcurl multi handle. Start turns a request
 * into a configured easy handle and lists it as active; Serve then lets libcurl move data, which
 * reaches the request through the static callbacks. A transfer that finishes or runs out of time
 * is first stopped, then its request is told the outcome, and only then do completion callbacks
 * run, since they may change the active list. With a current engine, Start also hooks the driver
 * into its frames and shutdown; without one, transfers move only when something calls Serve.
 */
#include "platform/net/NetDriver.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <chrono>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/net/WebRequest.h"

namespace platform {
namespace {

constexpr long kMaxRedirects = 10;
// Longest wait OnFrame asks for, so simulated time far ahead of real time is caught up over
// several frames instead of one long stall.
constexpr int kMaxPaceWaitMs = 250;
constexpr const char* kUserAgent = "Kestrel/0.1";
constexpr const char* kSystemCaFolder = "/etc/ssl/certs";

// The steady clock does not jump when the system time is set, so deadlines and pacing are
// unaffected by that. Only differences between two readings mean anything.
double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A positive time below one millisecond becomes 1 instead of 0, because libcurl takes 0 as "use
// the default". So 0.0004 s gives 1, 1.5 s gives 1500, and zero or less gives 0.
long Millis(float seconds) { return seconds > 0 ? std::max(1L, static_cast<long>(seconds * 1000.f)) : 0L; }

}  // namespace

// The easy handle goes first because it still points at the form and the header list. It must
// already be out of the multi handle, which Stop sees to.
Transfer::~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (mime) curl_mime_free(mime);
    if (headers) curl_slist_free_all(headers);
}

NetDriver& NetDriver::Instance() {
    // Never destroyed: requests held in static places may still unregister at exit.
    static NetDriver* driver = new NetDriver();
    return *driver;
}

NetDriver::NetDriver() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    // Further transfers to a busy host may queue inside libcurl. Their time limit is set in Start,
    // so time spent in the queue counts against it.
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
}

// Until the multi handle accepts the transfer, the local pointer owns it, so a failed return frees
// everything. libcurl and the active list get the request's plain address, so the request must
// stay alive until Stop; its destructor calls that.
bool NetDriver::Start(WebRequest& request, std::string& error) {
    auto transfer = std::make_unique<Transfer>();
    CURL* easy = curl_easy_init();
    if (!easy || !multi_) {
        if (easy) curl_easy_cleanup(easy);
        error = "The network layer could not start a transfer";
        return false;
    }
    transfer->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, request.url_.c_str());
    // CollectFinished reads this pointer back to find the request that belongs to a finished
    // handle.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &request);
    // The buffer is part of the heap-allocated Transfer, so its address stays the same when
    // ownership moves to the request below.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    // Keeps libcurl from using signals for its timeouts, which would touch the whole process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects get the same limit, so a server cannot send the request on to a file or ftp
    // address.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.extraCaFile_.empty()) {
        // The extra authority's file replaces the bundle; the system's authorities stay trusted
        // through their hashed folder. Verification itself stays on.
        curl_easy_setopt(easy, CURLOPT_CAINFO, request.extraCaFile_.c_str());
        curl_easy_setopt(easy, CURLOPT_CAPATH, kSystemCaFolder);
    }
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Millis(request.connectTimeout_));
    if (request.stallTimeout_ > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // libcurl takes whole seconds here and 0 would turn the check off, hence the minimum: 0.5
        // becomes 1, and 30.9 becomes 30. The transfer fails once it stays below one byte per
        // second for that long.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(request.stallTimeout_)));
    }
    // Catches replies that announce their size. OnBody counts the arriving bytes too, for those
    // that do not.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes_));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &NetDriver::WriteCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &NetDriver::HeaderCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &request);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &NetDriver::ProgressCallback);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &request);
    // Progress reporting is off by default in libcurl; without this line the progress callback
    // would not be called.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

    bool hasContentType = false;
    for (const auto& [name, value] : request.requestHeaders_) {
        std::string line = name + ": " + value;
        if (value.empty()) line = name + ";";  // curl's form for a header with an empty value
        // The list keeps its own copy of the text, so the local line may go away after each round.
        transfer->headers = curl_slist_append(transfer->headers, line.c_str());
        // Header names ignore case, so "content-type" set by the caller in any spelling must be
        // found; it then takes the place of contentType_ below.
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        hasContentType = hasContentType || lower == "content-type";
    }
    if (request.method_ == "POST") {
        // Without this, curl waits a second for a "100 Continue" before sending larger bodies.
        transfer->headers = curl_slist_append(transfer->headers, "Expect:");
        if (request.multipart_) {
            transfer->mime = curl_mime_init(easy);
            for (const WebForm::Part& p : request.multipart_->parts()) {
                curl_mimepart* part = curl_mime_addpart(transfer->mime);
                curl_mime_name(part, p.name.c_str());
                // The explicit size lets file contents hold zero bytes. libcurl copies the data,
                // so the form is not needed for it afterwards.
                curl_mime_data(part, p.value.data(), p.value.size());
                if (p.isFile) {
                    curl_mime_filename(part, p.fileName.c_str());
                    curl_mime_type(part, p.mimeType.c_str());
                }
            }
            // libcurl writes the multipart Content-Type itself, as it has to name the boundary it
            // picked; contentType_ is therefore not used on this branch.
            curl_easy_setopt(easy, CURLOPT_MIMEPOST, transfer->mime);
        } else {
            if (!hasContentType && !request.contentType_.empty())
                transfer->headers = curl_slist_append(transfer->headers, ("Content-Type: " + request.contentType_).c_str());
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // The size is given explicitly because libcurl would otherwise measure the body with
            // strlen and stop at a zero byte.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.requestBody_.size()));
            // libcurl keeps this pointer and makes no copy, so requestBody_ must not change or
            // move while the transfer runs.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.requestBody_.data());
        }
    }
    if (transfer->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
        error = "The network layer could not start a transfer";
        return false;
    }
    // The time limit is kept here, on the layer's clock, rather than by libcurl.
    if (request.timeout_ > 0) transfer->deadline = Now() + request.timeout_;
    // From here on the request owns the transfer. A set transfer_ is what Stop takes as the sign
    // of a running one, so it goes together with the entry in active_.
    request.transfer_ = std::move(transfer);
    active_.push_back(&request);
    if (Engine::HasCurrent()) {
        Engine& engine = Engine::Current();
        AttachTo(engine);
        request.engine_ = &engine;
        // Ties simulated time to real time when the first transfer of a busy spell starts. Stop
        // drops the tie with the last transfer, so idle time in between does not count in
        // OnFrame's pacing.
        if (!anchored_) {
            anchored_ = true;
            anchorWall_ = Now();
            anchorSim_ = engine.clock().realTime;
        }
    }
    return true;
}

// Does nothing for a request without a transfer, so Abort and the destructor may call it in any
// state. The handle leaves the multi handle before the reset, which cleans it up. No callback runs
// from here.
void NetDriver::Stop(WebRequest& request) {
    if (!request.transfer_) return;
    curl_multi_remove_handle(multi_, request.transfer_->easy);
    request.transfer_.reset();
    std::erase(active_, &request);
    if (active_.empty()) anchored_ = false;
}

// Deadlines and the pacing anchor are readings of this clock, so replacing the clock while
// transfers run would compare times from two different bases.
double NetDriver::Now() const { return clock_.now ? clock_.now() : WallSeconds(); }

// A clock with its own wait also gets the poll function, so that it can still let libcurl watch
// the sockets for part of the time.
void NetDriver::Wait(int ms) {
    const auto poll = [this](int pollMs) { curl_multi_poll(multi_, nullptr, 0, pollMs, nullptr); };
    if (clock_.wait)
        clock_.wait(ms, poll);
    else
        poll(ms);
}

// Finished transfers are collected before time limits are checked, so one that completes in this
// very pass counts as finished even if its limit has just run out.
void NetDriver::Perform() {
    int running = 0;
    curl_multi_perform(multi_, &running);
    CollectFinished();
    ExpireTimeLimits();
}

// With a wait of 0 this makes one pass and returns. Otherwise it goes on until the time is up or
// nothing is active, including requests started by callbacks on the way.
void NetDriver::Serve(int waitMs) {
    if (active_.empty()) return;
    Perform();
    const double deadline = Now() + waitMs / 1000.0;
    while (!active_.empty()) {
        const double now = Now();
        if (now >= deadline) break;
        // Wake up for the first time limit that ends meanwhile.
        double until = deadline;
        for (const WebRequest* r : active_)
            if (r->transfer_->deadline > 0) until = std::min(until, r->transfer_->deadline);
        // Rounded up and at least 1, because 0.4 ms left would otherwise become a wait of 0 and
        // the loop would spin until the deadline.
        Wait(std::max(1, static_cast<int>(std::ceil((until - now) * 1000.0))));
        Perform();
    }
}

void NetDriver::ExpireTimeLimits() {
    const double now = Now();
    // Shared references are gathered first, because Stop removes entries from the list being
    // walked, and because callbacks may drop other requests. A request that is already being
    // destroyed gives no reference and is skipped.
    std::vector<std::shared_ptr<WebRequest>> expired;
    for (WebRequest* r : active_)
        if (r->transfer_->deadline > 0 && now >= r->transfer_->deadline)
            if (auto keep = r->weak_from_this().lock()) expired.push_back(std::move(keep));
    for (auto& r : expired) {
        const long ms = Millis(r->timeout_);
        Stop(*r);
        // Status 0 leaves a response code that arrived before the time ran out as it is.
        r->OnTransferEnd(0, std::make_pair(WebRequestResult::ConnectionError,
                                           "Operation timed out after " + std::to_string(ms) + " milliseconds"));
    }
    // Callbacks last, as for finished transfers.
    for (auto& r : expired) r->Complete();
}

void NetDriver::CollectFinished() {
    struct Finished {
        // Weak, since an earlier callback may release the last reference to a later request; that
        // one is then skipped.
        std::weak_ptr<WebRequest> request;
    };
    std::vector<Finished> finished;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        // Copied out now, because the message is no longer valid once Stop has removed the handle.
        const CURLcode code = msg->data.result;
        WebRequest* request = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &request);
        if (!request) continue;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        std::optional<std::pair<WebRequestResult, std::string>> failure;
        // A write error with sinkError_ set means one of our own callbacks refused the data, so
        // its reason is reported instead of libcurl's general text.
        if (code == CURLE_WRITE_ERROR && !request->sinkError_.empty()) {
            failure.emplace(WebRequestResult::DataProcessingError, request->sinkError_);
        } else if (code == CURLE_FILESIZE_EXCEEDED) {
            failure.emplace(WebRequestResult::DataProcessingError,
                            "The reply is larger than the limit of " + std::to_string(request->maxBytes_) + " bytes");
        } else if (code != CURLE_OK) {
            // This text lives in the Transfer that Stop frees, so it is copied into the failure
            // before that.
            const char* detail = request->transfer_->errorBuffer;
            failure.emplace(WebRequestResult::ConnectionError, detail[0] ? detail : curl_easy_strerror(code));
        }
        Stop(*request);
        request->OnTransferEnd(status, std::move(failure));
        finished.push_back({request->weak_from_this()});
    }
    // Callbacks last: they may start, drop or abort other requests.
    for (auto& f : finished)
        if (auto request = f.request.lock()) request->Complete();
}

// Each engine is hooked once, however many requests it starts; a second hook would serve the
// transfers twice per frame. The captured pointer serves only as a key for comparison.
void NetDriver::AttachTo(Engine& engine) {
    if (std::find(engines_.begin(), engines_.end(), &engine) != engines_.end()) return;
    engines_.push_back(&engine);
    engine.AddHook(FrameStage::Input, [] { NetDriver::Instance().OnFrame(); });
    Engine* key = &engine;
    engine.AtShutdown([key] { NetDriver::Instance().OnEngineShutdown(key); });
}

void NetDriver::OnFrame() {
    if (active_.empty()) return;
    int waitMs = 0;
    const Clock& clock = Engine::Current().clock();
    if (pace_ && !clock.useWallClock && anchored_) {
        // The real time at which the current simulated time is due. With anchors 100 (wall) and 5
        // (simulated), realTime 5.5 and Now 100.2, the target is 100.5: about 300 ms early, cut to
        // 250. A frame that is late waits 0.
        const double target = anchorWall_ + (clock.realTime - anchorSim_);
        waitMs = std::clamp(static_cast<int>((target - Now()) * 1000.0), 0, kMaxPaceWaitMs);
    }
    Serve(waitMs);
}

void NetDriver::OnEngineShutdown(Engine* engine) {
    // Forgotten at once, so that a later engine at the same address gets hooks of its own.
    std::erase(engines_, engine);
    std::vector<std::shared_ptr<WebRequest>> owned;
    for (WebRequest* r : active_)
        if (r->engine_ == engine)
            if (auto keep = r->weak_from_this().lock()) owned.push_back(std::move(keep));
    // The engine's objects are going away: end the requests without calling back into them.
    for (auto& r : owned) {
        // Must be cleared before Abort, which ends by running this callback.
        r->completed_ = nullptr;
        r->Abort();
    }
}

// The status is stored before the first chunk is passed on, because OnBody uses it to choose
// between the target file and the kept error text. Returning fewer bytes than given makes libcurl
// end the transfer with a write error.
std::size_t NetDriver::WriteCallback(char* data, std::size_t size, std::size_t count, void* user) {
    auto* request = static_cast<WebRequest*>(user);
    const std::size_t bytes = size * count;
    if (!request->bodyStarted_ && request->transfer_) {
        long status = 0;
        curl_easy_getinfo(request->transfer_->easy, CURLINFO_RESPONSE_CODE, &status);
        request->responseCode_ = status;
    }
    return request->OnBody(std::string_view(data, bytes)) ? bytes : 0;
}

std::size_t NetDriver::HeaderCallback(char* data, std::size_t size, std::size_t count, void* user) {
    auto* request = static_cast<WebRequest*>(user);
    const std::size_t bytes = size * count;
    request->OnHeaderLine(std::string_view(data, bytes));
    // OnHeaderLine returns nothing, so a refusal shows only in sinkError_.
    return request->sinkError_.empty() ? bytes : 0;
}

int NetDriver::ProgressCallback(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
    auto* request = static_cast<WebRequest*>(user);
    // Negative counts become 0; cast directly, -1 would turn into a huge unsigned number.
    auto u = [](curl_off_t v) { return v > 0 ? static_cast<std::uint64_t>(v) : std::uint64_t{0}; };
    request->OnProgress(u(dlTotal), u(dlNow), u(ulTotal), u(ulNow));
    return 0;
}

}  // namespace platform
