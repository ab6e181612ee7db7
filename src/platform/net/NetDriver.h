#pragma once
// The network layer behind WebRequest (internal to platform_net): one libcurl multi handle whose
// transfers are served from an engine hook at the start of every frame.
#include <cstddef>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "platform/net/WebRequest.h"

namespace platform {

class Engine;
class WebRequest;

// The libcurl state of one running request.
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    double deadline = 0;  // when the request's time limit ends (NetClock seconds); 0: none
    ~Transfer();
};

class NetDriver {
public:
    static NetDriver& Instance();

    // Makes the request's transfer and hands it to the multi handle; false with `error` when
    // libcurl refuses it.
    bool Start(WebRequest& request, std::string& error);
    // Takes a running transfer out and frees it (abort, destruction, completion).
    void Stop(WebRequest& request);
    // Moves the transfers on, waiting up to `waitMs` for activity, and finishes completed ones.
    void Serve(int waitMs);
    std::size_t ActiveCount() const { return active_.size(); }
    void SetPacing(bool on) { pace_ = on; }
    void SetClock(NetClock clock) { clock_ = std::move(clock); }

private:
    NetDriver();
    void AttachTo(Engine& engine);
    void OnFrame();
    void OnEngineShutdown(Engine* engine);
    void CollectFinished();
    void Perform();
    // Ends the requests whose time limit has passed.
    void ExpireTimeLimits();
    double Now() const;
    // Waits up to `ms` for network activity.
    void Wait(int ms);

    static std::size_t WriteCallback(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t HeaderCallback(char* data, std::size_t size, std::size_t count, void* user);
    static int ProgressCallback(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                                curl_off_t ulNow);

    CURLM* multi_ = nullptr;
    std::vector<WebRequest*> active_;
    std::vector<Engine*> engines_;
    bool pace_ = true;
    bool anchored_ = false;
    double anchorWall_ = 0, anchorSim_ = 0;
    NetClock clock_;
};

}  // namespace platform
