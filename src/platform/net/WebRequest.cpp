/*
 * Carries one request from its settings through sending to a stored result. Send reads file
 * addresses on the spot and hands http and https ones to NetDriver, which feeds headers, body and
 * progress back in. Both ways end in FinishBody or Fail, which set the result and done_; Complete
 * then runs the callback as a separate step. Setters work only before sending. The driver holds
 * just a plain pointer, so dropping the last reference to a request cancels it without a callback.
 */
#include "platform/net/WebRequest.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "platform/folders/FileUtil.h"
#include "platform/folders/Settings.h"
#include "platform/graphics/Texture.h"
#include "platform/net/NetDriver.h"
#include "platform/net/PartialFile.h"
#include "platform/net/Url.h"

namespace platform {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr int kDefaultMaxReplyMiB = 64;
constexpr int kDefaultMaxFileMiB = 2048;
constexpr float kDefaultConnectTimeout = 15;
constexpr float kDefaultStallTimeout = 30;
// The body of an HTTP error kept for a download into a file (the file itself is never written).
constexpr std::size_t kMaxErrorBodyBytes = 64 * 1024;
constexpr std::size_t kMaxHeaderBytes = 1024 * 1024;
constexpr std::size_t kFileChunkBytes = 64 * 1024;

// Created on first use, so it is ready even when another file's static setup registers a reader.
// It stays empty until SetAssetBundleReader is called.
AssetBundleReader& BundleReader() {
    static AssetBundleReader reader;
    return reader;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Line endings go as well, because libcurl passes header lines with their closing CR and LF.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// The explicit length 3 is needed to search for the zero byte, which would otherwise end the
// literal. A line break inside a value would start another header line.
bool HasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

bool IsHeaderName(std::string_view s) {
    if (s.empty()) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Leaves the visible ASCII characters, 0x21 to 0x7e, without the colon that separates name
        // and value.
        return u > 0x20 && u < 0x7f && c != ':';
    });
}

// Zero, negative and NaN values fall back to the default, so a setting cannot switch a timeout
// off.
float PositiveSetting(const char* key, float def) {
    const float v = Settings::GetFloat(key, def);
    return v > 0 ? v : def;
}

std::uint64_t LimitSetting(const char* key, int defMiB) {
    const int v = Settings::GetInt(key, defMiB);
    // Widened before multiplying: 2048 MiB is 2147483648 bytes, one more than a 32-bit int can
    // hold.
    return static_cast<std::uint64_t>(v > 0 ? v : defMiB) * kMiB;
}

std::string LimitText(std::uint64_t bytes) { return std::to_string(bytes) + " bytes"; }

}  // namespace

std::string_view ToString(WebRequestResult result) {
    switch (result) {
        case WebRequestResult::InProgress: return "InProgress";
        case WebRequestResult::Success: return "Success";
        case WebRequestResult::ConnectionError: return "ConnectionError";
        case WebRequestResult::ProtocolError: return "ProtocolError";
        case WebRequestResult::DataProcessingError: return "DataProcessingError";
    }
    return "Unknown";
}

// The settings are read once here, so later changes to them reach only new requests.
WebRequest::WebRequest(Private, Kind kind, std::string method, std::string url)
    : kind_(kind), method_(std::move(method)), url_(std::move(url)) {
    connectTimeout_ = PositiveSetting("net.connectTimeout", kDefaultConnectTimeout);
    stallTimeout_ = PositiveSetting("net.stallTimeout", kDefaultStallTimeout);
    extraCaFile_ = Settings::Get("net.extraCaFile", "");
    maxBytes_ = kind == Kind::File ? LimitSetting("net.maxFileMiB", kDefaultMaxFileMiB)
                                   : LimitSetting("net.maxReplyMiB", kDefaultMaxReplyMiB);
}

WebRequest::~WebRequest() {
    // The driver and libcurl hold this object's address, so the transfer must end before the
    // members go away.
    NetDriver::Instance().Stop(*this);
    // file_ removes its temporary file on destruction.
}

std::shared_ptr<WebRequest> WebRequest::Make(Kind kind, std::string method, std::string url) {
    return std::make_shared<WebRequest>(Private{}, kind, std::move(method), std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) { return Make(Kind::Memory, "GET", std::move(url)); }

std::shared_ptr<WebRequest> WebRequest::GetFile(std::string url, std::filesystem::path target) {
    auto r = Make(Kind::File, "GET", std::move(url));
    // Only remembered here; nothing is written until a reply or a local file has been opened.
    r->target_ = std::move(target);
    return r;
}

std::shared_ptr<WebRequest> WebRequest::GetTexture(std::string url) { return Make(Kind::Texture, "GET", std::move(url)); }

std::shared_ptr<WebRequest> WebRequest::GetAssetBundle(std::string url) {
    return Make(Kind::AssetBundle, "GET", std::move(url));
}

// The form is copied or encoded right away, so the caller may change or drop it afterwards. A
// single file part switches the whole form to multipart.
std::shared_ptr<WebRequest> WebRequest::Post(std::string url, const WebForm& form) {
    auto r = Make(Kind::Memory, "POST", std::move(url));
    if (form.IsMultipart()) {
        r->multipart_ = form;
    } else {
        r->requestBody_ = form.UrlEncoded();
        r->contentType_ = "application/x-www-form-urlencoded";
    }
    return r;
}

std::shared_ptr<WebRequest> WebRequest::PostJson(std::string url, std::string json) {
    auto r = Make(Kind::Memory, "POST", std::move(url));
    r->requestBody_ = std::move(json);
    r->contentType_ = "application/json";
    return r;
}

// False once sent, or when the name or value could break the header block. Setting a name twice
// adds a second line and does not replace the first.
bool WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    if (sent_ || !IsHeaderName(name) || HasLineBreakOrNul(value)) return false;
    requestHeaders_.emplace_back(name, value);
    return true;
}

void WebRequest::SetTimeout(float seconds) {
    // 0 means no time limit, and negative values count as 0.
    if (!sent_) timeout_ = std::max(0.f, seconds);
}

void WebRequest::SetConnectTimeout(float seconds) {
    // Unlike SetTimeout, zero and negative values are ignored here and the earlier value stays.
    if (!sent_ && seconds > 0) connectTimeout_ = seconds;
}

void WebRequest::SetMaxBytes(std::uint64_t bytes) {
    if (!sent_) maxBytes_ = bytes;
}

// Runs the callback at once if the request is already done; before that, a new callback replaces
// the earlier one.
void WebRequest::OnCompleted(std::function<void(WebRequest&)> callback) {
    if (done_) {
        if (callback) callback(*this);
        return;
    }
    completed_ = std::move(callback);
}

// A second call changes nothing and returns the same request. The local reference keeps the object
// alive while a callback may drop the caller's.
std::shared_ptr<WebRequest> WebRequest::Send() {
    auto self = shared_from_this();
    if (sent_) return self;
    sent_ = true;
    const std::string scheme = UrlScheme(url_);
    if (url_.empty()) {
        Fail(WebRequestResult::ConnectionError, "No address given");
    } else if (scheme == "file") {
        SendFile();
    } else if (scheme == "http" || scheme == "https") {
        std::string why;
        if (!NetDriver::Instance().Start(*this, why)) Fail(WebRequestResult::ConnectionError, why);
    } else {
        // The address itself stays out of the text: signed addresses carry secrets.
        Fail(WebRequestResult::ConnectionError,
             scheme.empty() ? "Not an address (no http, https or file scheme)"
                            : "Unsupported address scheme \"" + scheme + "\" (http, https or file)");
    }
    // File addresses and early failures are done by now, so their callback runs before Send
    // returns. Network transfers finish later, from Serve.
    if (done_) Complete();
    return self;
}

void WebRequest::Abort() {
    if (done_) return;
    // Also marks a request that was never sent, so that Send does nothing after an abort.
    sent_ = true;
    // The transfer ends before the state changes, so libcurl delivers no more data to a request
    // that is done.
    NetDriver::Instance().Stop(*this);
    Fail(WebRequestResult::ConnectionError, "Request aborted");
    Complete();
}

// Stays 0 while the total is unknown and is 1 once the request is done, after a failure too.
float WebRequest::downloadProgress() const {
    if (done_) return 1.f;
    if (downloadTotal_ == 0) return 0.f;
    return std::min(1.f, static_cast<float>(static_cast<double>(downloaded_) / static_cast<double>(downloadTotal_)));
}

float WebRequest::uploadProgress() const {
    if (done_) return 1.f;
    if (uploadTotal_ == 0) return 0.f;
    return std::min(1.f, static_cast<float>(static_cast<double>(uploaded_) / static_cast<double>(uploadTotal_)));
}

std::string WebRequest::GetResponseHeader(std::string_view name) const {
    // Searched from the end, so the last of several headers with the same name wins.
    for (auto it = headers_.rbegin(); it != headers_.rend(); ++it)
        if (EqualsIgnoreCase(it->first, name)) return it->second;
    return "";
}

void WebRequest::SetAssetBundleReader(AssetBundleReader reader) { BundleReader() = std::move(reader); }

std::size_t WebRequest::ActiveCount() { return NetDriver::Instance().ActiveCount(); }

void WebRequest::Poll(int waitMs) { NetDriver::Instance().Serve(std::max(0, waitMs)); }

void WebRequest::SetPaceFixedStep(bool on) { NetDriver::Instance().SetPacing(on); }

void WebRequest::SetClock(NetClock clock) { NetDriver::Instance().SetClock(std::move(clock)); }

// Records the failure but does not run the callback; whoever calls it must see that Complete
// follows. An unfinished file is deleted, and the body survives only with keepBody, used where the
// reply arrived whole but is an error or cannot be decoded.
void WebRequest::Fail(WebRequestResult result, std::string error, bool keepBody) {
    if (file_) file_->Discard();
    if (!keepBody) body_.clear();  // a part of a reply is no reply
    texture_.reset();
    bundle_.reset();
    result_ = result;
    error_ = std::move(error);
    done_ = true;
}

void WebRequest::Complete() {
    // Moved out before the call, so the callback runs at most once even if it leads back here, and
    // may release what it captured.
    auto callback = std::move(completed_);
    completed_ = nullptr;
    if (callback) callback(*this);
}

// False ends the transfer, with the reason in sinkError_. A download into a file opens its target
// on the first chunk, and only when the status is no error; error replies go to body_ instead.
bool WebRequest::OnBody(std::string_view chunk) {
    if (!bodyStarted_) {
        bodyStarted_ = true;
        if (kind_ == Kind::File && !IsErrorStatus()) {
            file_ = std::make_unique<PartialFile>(target_);
            if (!file_->Open(sinkError_)) return false;
        }
    }
    if (file_ && file_->IsOpen()) {
        // Checked before writing, and a chunk that would pass the limit is refused whole: with a
        // limit of 100 and 90 bytes in, 10 more fit but 20 do not.
        if (bodyBytes_ + chunk.size() > maxBytes_) {
            sinkError_ = "The reply is larger than the limit of " + LimitText(maxBytes_);
            return false;
        }
        bodyBytes_ += chunk.size();
        return file_->Write(chunk, sinkError_);
    }
    if (kind_ == Kind::File) {  // an error reply: keep its start for the caller
        // With 60 KiB kept there is room for 4 KiB more. Once it is full, chunks are dropped but
        // still accepted, so the transfer can end normally and report its HTTP status.
        const std::size_t room = kMaxErrorBodyBytes - std::min(kMaxErrorBodyBytes, body_.size());
        body_.append(chunk.substr(0, room));
        return true;
    }
    if (bodyBytes_ + chunk.size() > maxBytes_) {
        sinkError_ = "The reply is larger than the limit of " + LimitText(maxBytes_);
        return false;
    }
    bodyBytes_ += chunk.size();
    body_.append(chunk);
    return true;
}

void WebRequest::OnHeaderLine(std::string_view line) {
    // Not reset for a new reply, so the limit covers the headers of a whole redirect chain
    // together.
    headerBytes_ += line.size();
    if (headerBytes_ > kMaxHeaderBytes) {
        sinkError_ = "The reply's headers are larger than the limit of " + LimitText(kMaxHeaderBytes);
        return;
    }
    const std::string_view trimmed = Trim(line);
    if (trimmed.size() >= 5 && trimmed.substr(0, 5) == "HTTP/") {
        // A new reply (after a redirect or "100 Continue"): only the last one's headers count.
        statusLine_ = std::string(trimmed);
        headers_.clear();
        return;
    }
    if (trimmed.empty()) return;
    // A line that starts with a blank continues the previous header. The test needs the raw line,
    // since trimming has removed that blank.
    if ((line.front() == ' ' || line.front() == '\t') && !headers_.empty()) {
        headers_.back().second += " " + std::string(trimmed);
        return;
    }
    const auto colon = trimmed.find(':');
    if (colon == std::string_view::npos) return;
    headers_.emplace_back(std::string(Trim(trimmed.substr(0, colon))), std::string(Trim(trimmed.substr(colon + 1))));
}

void WebRequest::OnProgress(std::uint64_t dlTotal, std::uint64_t dlNow, std::uint64_t ulTotal, std::uint64_t ulNow) {
    downloadTotal_ = dlTotal;
    downloaded_ = dlNow;
    uploadTotal_ = ulTotal;
    uploaded_ = ulNow;
}

// Transport failures come first, then HTTP error statuses, and only a good reply goes on to
// FinishBody. Status 0 means that none was received, so a stored code is kept.
void WebRequest::OnTransferEnd(long status, std::optional<std::pair<WebRequestResult, std::string>> failure) {
    if (status) responseCode_ = status;
    if (failure) {
        Fail(failure->first, std::move(failure->second));
        return;
    }
    if (IsErrorStatus()) {
        // The body is kept, as the server's own explanation is often in it.
        Fail(WebRequestResult::ProtocolError,
             statusLine_.empty() ? "HTTP error " + std::to_string(responseCode_) : statusLine_, true);
        return;
    }
    FinishBody();
}

// Turns the complete body into the result its kind asks for, for network replies and local files
// alike. Every way out leaves done_ set, either at the end or through Fail.
void WebRequest::FinishBody() {
    std::string why;
    switch (kind_) {
        case Kind::Memory: break;
        case Kind::File:
            if (!file_) file_ = std::make_unique<PartialFile>(target_);  // an empty reply is an empty file
            // Only this step makes the file appear under its target name.
            if (!file_->Commit(why)) return Fail(WebRequestResult::DataProcessingError, why);
            file_.reset();
            break;
        case Kind::Texture: {
            auto texture = std::make_shared<Texture2D>(0, 0);
            // Decoded into a local object first, so texture_ is set only for a picture that
            // loaded.
            if (!texture->LoadImage(body_))
                return Fail(WebRequestResult::DataProcessingError, "The reply is not a PNG or JPEG picture", true);
            texture_ = std::move(texture);
            break;
        }
        case Kind::AssetBundle:
            // With no reader registered the request still succeeds, with the bytes in body_ and no
            // bundle.
            if (const AssetBundleReader& reader = BundleReader()) {
                auto bundle = reader(body_, why);
                if (!bundle)
                    return Fail(WebRequestResult::DataProcessingError,
                                why.empty() ? "The reply is not an asset bundle" : why, true);
                bundle_ = std::move(bundle);
            }
            break;
    }
    result_ = WebRequestResult::Success;
    error_.clear();
    done_ = true;
}

// Reads the whole file before returning, so a large one blocks the caller of Send. Each early
// return goes through Fail, after which Send runs the callback.
void WebRequest::SendFile() {
    const auto path = FileUrlPath(url_);
    if (!path) return Fail(WebRequestResult::ConnectionError, "A file address must name a local absolute path");
    if (method_ != "GET") return Fail(WebRequestResult::ConnectionError, "File addresses can only be read");
    std::error_code ec;
    const auto status = std::filesystem::status(*path, ec);
    if (!std::filesystem::exists(status))
        return Fail(WebRequestResult::ConnectionError, "Cannot read " + path->string() + ": no such file");
    // Folders, pipes and devices are refused; reading from a pipe could block forever.
    if (!std::filesystem::is_regular_file(status))
        return Fail(WebRequestResult::ConnectionError, "Cannot read " + path->string() + ": not a regular file");
    const std::uint64_t size = std::filesystem::file_size(*path, ec);
    if (ec) return Fail(WebRequestResult::ConnectionError, "Cannot read " + path->string() + ": " + ec.message());
    // Checked before the target is opened, so a file that is too large creates nothing on disk.
    if (size > maxBytes_)
        return Fail(WebRequestResult::DataProcessingError,
                    "The file " + path->string() + " is larger than the limit of " + LimitText(maxBytes_));
    downloadTotal_ = size;
    if (kind_ == Kind::File) {
        std::ifstream in(*path, std::ios::binary);
        if (!in) return Fail(WebRequestResult::ConnectionError, "Cannot read " + path->string());
        file_ = std::make_unique<PartialFile>(target_);
        std::string why;
        if (!file_->Open(why)) return Fail(WebRequestResult::DataProcessingError, why);
        std::string chunk(kFileChunkBytes, '\0');
        while (in) {
            in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            // The last read is usually short and sets the end flag, yet its bytes still count:
            // 150000 bytes arrive as 65536, 65536 and 18928.
            const auto got = static_cast<std::size_t>(in.gcount());
            if (got == 0) break;
            if (bodyBytes_ + got > maxBytes_)  // the file grew while we read it
                return Fail(WebRequestResult::DataProcessingError,
                            "The file " + path->string() + " is larger than the limit of " + LimitText(maxBytes_));
            bodyBytes_ += got;
            if (!file_->Write(std::string_view(chunk.data(), got), why))
                return Fail(WebRequestResult::DataProcessingError, why);
        }
        // Reaching the end also stops the loop, so only bad() tells a real read error from a
        // normal finish.
        if (in.bad()) return Fail(WebRequestResult::ConnectionError, "Cannot read " + path->string());
    } else {
        std::string why;
        // The limit is capped at SIZE_MAX first, so the cast cannot wrap to a small number where
        // size_t has 32 bits.
        auto bytes = ReadFile(*path, static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes_, SIZE_MAX)), &why);
        if (!bytes) return Fail(WebRequestResult::ConnectionError, "Cannot read " + path->string() + ": " + why);
        bodyBytes_ = bytes->size();
        body_ = std::move(*bytes);
    }
    downloaded_ = bodyBytes_;
    FinishBody();
}

}  // namespace platform
