#pragma once
// HTTP(S) and local-file requests for routines: GET into memory, into a file, of a texture or an
// asset bundle; POST of a form or of JSON. Transfers run in the network layer and are served once
// per frame by the engine (no thread of our own); a routine waits with `co_await request->Send()`.
//
//   auto request = platform::WebRequest::Get(url);
//   co_await request->Send();
//   if (request->result() != platform::WebRequestResult::Success) Log::Error(request->error());
//
// Addresses: http://, https:// (TLS peers are always verified) and file:// (read locally, at once).
// Replies are size-limited (settings "net.maxReplyMiB", default 64, and "net.maxFileMiB" for
// downloads into files, default 2048); a request gives up when it cannot connect within
// "net.connectTimeout" seconds (default 15) or receives nothing for "net.stallTimeout" (default 30).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/net/WebForm.h"

namespace platform {

class Asset;
class Engine;
class PartialFile;
class Texture2D;
struct Transfer;

// The time of the network layer: requests' time limits and the pacing of fixed-step runs. The
// steady clock unless a test sets one it moves by hand. `now` gives seconds. `wait(ms, poll)`
// waits up to `ms` for network activity, where `poll(ms)` is libcurl's wait: the steady clock
// calls poll(ms); a hand-moved clock calls poll(0) and moves itself on by `ms`.
struct NetClock {
    std::function<double()> now;
    std::function<void(int ms, const std::function<void(int)>& poll)> wait;
};

enum class WebRequestResult {
    InProgress,           // not sent yet, or running
    Success,              // a 1xx-3xx reply (or the local file) was read completely
    ConnectionError,      // no reply: bad address, no connection, time-out, aborted, file missing
    ProtocolError,        // the server answered with HTTP status 400 or above
    DataProcessingError,  // a reply that cannot be used: too large, not a picture, cannot be saved
};

std::string_view ToString(WebRequestResult result);

// Reads the bytes of a fetched asset bundle into an asset; null with `error` set when they are no
// bundle. Installed by the module that owns the bundle format; without one a bundle request keeps
// only its bytes.
using AssetBundleReader = std::function<std::shared_ptr<Asset>(const std::string& bytes, std::string& error)>;

class WebRequest final : public AsyncOperation, public std::enable_shared_from_this<WebRequest> {
public:
    enum class Kind { Memory, File, Texture, AssetBundle };

    static std::shared_ptr<WebRequest> Get(std::string url);
    // Saves the reply as `target` (parent folders are made); the file appears only when complete.
    static std::shared_ptr<WebRequest> GetFile(std::string url, std::filesystem::path target);
    // Decodes a PNG or JPEG reply into texture().
    static std::shared_ptr<WebRequest> GetTexture(std::string url);
    static std::shared_ptr<WebRequest> GetAssetBundle(std::string url);
    // A form: url-encoded fields, or multipart when it holds a file part.
    static std::shared_ptr<WebRequest> Post(std::string url, const WebForm& form);
    static std::shared_ptr<WebRequest> PostJson(std::string url, std::string json);

    // Aborts a running transfer and removes a partial download.
    ~WebRequest() override;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // --- before Send ---
    // False (and nothing set) for names or values with line breaks, or after Send.
    bool SetRequestHeader(const std::string& name, const std::string& value);
    // Limit for the whole request in seconds; 0 means none (the connect and stall limits hold).
    void SetTimeout(float seconds);
    void SetConnectTimeout(float seconds);
    // Largest reply body accepted, in bytes.
    void SetMaxBytes(std::uint64_t bytes);
    // Called once when the request is done, whichever way (also after Abort).
    void OnCompleted(std::function<void(WebRequest&)> callback);

    // Starts the request and returns it, so that a routine can `co_await request->Send()`.
    // File addresses, and addresses that cannot be sent, are done when Send returns.
    std::shared_ptr<WebRequest> Send();
    // Stops the request: ConnectionError "Request aborted"; a partial download is removed.
    void Abort();

    // --- state ---
    bool isDone() const override { return done_; }
    float progress() const override { return downloadProgress(); }
    // Received / expected bytes (0 while the size is unknown), 1 when done.
    float downloadProgress() const;
    float uploadProgress() const;
    std::uint64_t downloadedBytes() const { return downloaded_; }
    std::uint64_t uploadedBytes() const { return uploaded_; }

    WebRequestResult result() const { return result_; }
    bool succeeded() const { return result_ == WebRequestResult::Success; }
    // Why it failed: "HTTP/1.1 404 Not Found", "Request aborted", the transfer's error; "" on success.
    const std::string& error() const { return error_; }
    // HTTP status of the last reply; 0 when there was none (and for file addresses).
    long responseCode() const { return responseCode_; }
    // Headers of the final reply; names compare case-insensitively. "" when absent.
    std::string GetResponseHeader(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& responseHeaders() const { return headers_; }

    // The reply body kept in memory: for a file download only the body of an HTTP error; after
    // a failure only for HTTP errors and for a complete reply that is no picture or bundle.
    const std::string& text() const { return body_; }
    const std::string& bytes() const { return body_; }
    std::shared_ptr<Texture2D> texture() const { return texture_; }
    std::shared_ptr<Asset> assetBundle() const { return bundle_; }

    Kind kind() const { return kind_; }
    const std::string& url() const { return url_; }
    const std::string& method() const { return method_; }
    const std::filesystem::path& targetFile() const { return target_; }

    // --- network layer ---
    static void SetAssetBundleReader(AssetBundleReader reader);
    // Requests still running.
    static std::size_t ActiveCount();
    // Serves the transfers now, waiting up to `waitMs` for activity (code that runs without an engine).
    static void Poll(int waitMs = 0);
    // In a fixed-step run the simulated clock would outrun the network (a 5-second limit on scaled
    // time would end before any reply could come), so while requests run each frame waits, serving
    // the transfers, until the wall clock has caught up with the engine's. On by default.
    static void SetPaceFixedStep(bool on);
    // An empty NetClock puts the steady clock back.
    static void SetClock(NetClock clock);

private:
    friend class NetDriver;
    struct Private {
        explicit Private() = default;
    };

public:
    WebRequest(Private, Kind kind, std::string method, std::string url);

private:
    static std::shared_ptr<WebRequest> Make(Kind kind, std::string method, std::string url);
    void SendFile();
    // Ends the request; the body stays only for HTTP errors and replies that could not be decoded.
    void Fail(WebRequestResult result, std::string error, bool keepBody = false);
    void Complete();
    void FinishBody();
    // Called by the network layer while a transfer runs.
    bool OnBody(std::string_view chunk);
    void OnHeaderLine(std::string_view line);
    void OnProgress(std::uint64_t dlTotal, std::uint64_t dlNow, std::uint64_t ulTotal, std::uint64_t ulNow);
    // The transfer ended; `transferError` is empty on success, else the reason and its kind.
    void OnTransferEnd(long status, std::optional<std::pair<WebRequestResult, std::string>> transferError);
    bool IsErrorStatus() const { return responseCode_ >= 400; }

    Kind kind_;
    std::string method_;
    std::string url_;
    std::filesystem::path target_;
    std::vector<std::pair<std::string, std::string>> requestHeaders_;
    std::string requestBody_;
    std::string contentType_;
    std::optional<WebForm> multipart_;
    float timeout_ = 0;
    float connectTimeout_ = 15;
    float stallTimeout_ = 30;
    std::string extraCaFile_;  // an authority trusted besides the system's (tests, private servers)
    std::uint64_t maxBytes_ = 0;
    std::function<void(WebRequest&)> completed_;

    bool sent_ = false;
    bool done_ = false;
    bool bodyStarted_ = false;
    std::uint64_t bodyBytes_ = 0;
    std::string sinkError_;
    WebRequestResult result_ = WebRequestResult::InProgress;
    std::string error_;
    long responseCode_ = 0;
    std::string statusLine_;
    std::size_t headerBytes_ = 0;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::uint64_t downloaded_ = 0, downloadTotal_ = 0, uploaded_ = 0, uploadTotal_ = 0;
    std::string body_;
    std::unique_ptr<PartialFile> file_;
    std::shared_ptr<Texture2D> texture_;
    std::shared_ptr<Asset> bundle_;
    std::unique_ptr<Transfer> transfer_;
    Engine* engine_ = nullptr;
};

}  // namespace platform
