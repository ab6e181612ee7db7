/*
 * Fetches a stored file in two steps: a form post obtains a signed address, then a second request
 * reads from that address, to disk or into memory. DL and Json both begin with
 * RequestSignedAddress and get its outcome through a shared SignedResult. Download starts DL as a
 * separate routine and watches its reply slot and its run. Progress and outcome go out through a
 * StorageRun, which EndOnExit closes however the routine leaves.
 */
#include "content/TesselStorage.h"

#include "content/ContentAddresses.h"
#include "platform/core/Component.h"
#include "platform/log/Log.h"
#include "platform/net/Url.h"
#include "platform/net/WebForm.h"
#include "platform/net/WebRequest.h"

namespace TesselKit::Tools {

namespace {

using platform::Log;
using platform::WebRequest;
using Kind = StorageYield::Kind;

StorageYield Of(Kind kind) {
    StorageYield y;
    y.kind = kind;
    return y;
}

// Ends the run however the routine ends, stopped ones included.
struct EndOnExit {
    std::shared_ptr<StorageRun> run;
    // The guard sits in the coroutine's frame, so destroying the frame triggers it; a caller
    // awaiting the run would otherwise never resume.
    ~EndOnExit() {
        if (run) run->End();
    }
};

// The two parts fill separately: a readable reply with code 403 leaves reply set and address
// empty, so a caller can fail and still pass the reply on.
struct SignedResult {
    std::optional<ResponseSingle> reply;  // the storage reply, when it could be read
    std::string address;                  // the usable signed address; "" on any failure
};

// Asks the service for a signed address. Errors never name the address or the key.
platform::Routine RequestSignedAddress(std::string key, std::string app, std::string path,
                                       std::shared_ptr<SignedResult> result) {
    platform::WebForm form;
    form.AddField("key", std::move(key)).AddField("app", std::move(app)).AddField("filepath", std::move(path));
    auto post = WebRequest::Post(StorageService::SignedUrlEndpoint(), form);
    post->SetMaxBytes(TesselStorage::kMaxReplyBytes);
    co_await post->Send();
    if (!post->succeeded()) {
        Log::Error("TesselStorage: the signed-address request failed: " + post->error());
        co_return;
    }
    std::string why;
    result->reply = FromJson<ResponseSingle>(post->text(), &why);
    if (!result->reply) {
        Log::Error("TesselStorage: the storage reply cannot be read: " + why);
        co_return;
    }
    if (result->reply->code != 200 || !result->reply->data) {
        Log::Error("TesselStorage: the storage service answered code " + std::to_string(result->reply->code) +
                   (result->reply->data ? "" : " without data"));
        co_return;
    }
    result->address = TesselStorage::SignedAddress(*result->reply);
    if (result->address.empty()) Log::Error("TesselStorage: the signed address is not an http or https address");
}

}  // namespace

std::string StorageYield::Describe() const {
    switch (kind) {
        case Kind::Nothing: return "null";
        case Kind::Error: return "error";
        case Kind::Wait: return "wait";
        case Kind::Done: return "true";
        case Kind::Reply: return "reply";
        case Kind::Text: return "text";
    }
    return "?";
}

void StorageRun::Yield(StorageYield value) {
    current_ = std::move(value);
    // The value is stored first, so a listener that reads current() sees the same value it is
    // handed.
    if (listener_) listener_(current_);
}

std::string TesselStorage::SignedAddress(const ResponseSingle& reply) {
    if (!reply.data) return "";
    std::string url = StorageService::SecureAddress(reply.data->url);
    // The scheme is tested after the raise, so http passes only by having become https. A file
    // address yields an empty string, which the routines treat as a failure.
    return platform::UrlScheme(url) == "https" ? url : "";
}

platform::Routine TesselStorage::Download(std::string key, std::string app, std::string version, std::string path,
                                          std::string targetPath, platform::Component& runner,
                                          std::shared_ptr<StorageRun> out) {
    EndOnExit end{out};
    auto resp = std::make_shared<std::optional<ResponseSingle>>();
    auto dl = std::make_shared<StorageRun>();
    // DL runs beside this routine and is not awaited: Download ends once the reply is in, while DL
    // may still be fetching the file.
    runner.StartRoutine(DL(std::move(key), std::move(app), std::move(version), std::move(path), std::move(targetPath),
                           resp, dl));
    // The reply slot is tested before DL's run, so when DL has filled the slot and ended between
    // two checks, the reply wins over the error.
    while (!resp->has_value()) {
        if (dl->isDone()) {
            out->Yield(Of(Kind::Error));
            co_return;
        }
        out->Yield(Of(Kind::Nothing));
        co_await platform::NextFrame();
    }
    StorageYield reply = Of(Kind::Reply);
    reply.reply = **resp;
    out->Yield(std::move(reply));
}

platform::Routine TesselStorage::DL(std::string key, std::string app, std::string version, std::string path,
                                    std::string targetPath, std::shared_ptr<std::optional<ResponseSingle>> resp,
                                    std::shared_ptr<StorageRun> out) {
    EndOnExit end{out};
    auto signed_ = std::make_shared<SignedResult>();
    co_await RequestSignedAddress(std::move(key), std::move(app), std::move(path), signed_);
    // Handed over before the address is judged, so Download can report a refusal such as code 404
    // as a reply although DL itself yields an error. A null resp means the caller does not want
    // the reply.
    if (resp && signed_->reply) *resp = signed_->reply;
    if (signed_->address.empty()) {
        out->Yield(Of(Kind::Error));
        co_return;
    }
    auto file = WebRequest::GetFile(signed_->address, targetPath);
    // Not awaited, because the loop below has to yield Wait on each frame until the request is
    // done.
    file->Send();
    while (!file->isDone()) {
        out->Yield(Of(Kind::Wait));
        co_await platform::NextFrame();
    }
    if (!file->succeeded()) {
        Log::Error("TesselStorage: the file download failed: " + file->error());
        out->Yield(Of(Kind::Error));
        co_return;
    }
    out->Yield(Of(Kind::Done));
}

platform::Routine TesselStorage::Json(std::string key, std::string app, std::string version, std::string path,
                                      std::shared_ptr<StorageRun> out) {
    EndOnExit end{out};
    auto signed_ = std::make_shared<SignedResult>();
    co_await RequestSignedAddress(std::move(key), std::move(app), std::move(path), signed_);
    if (signed_->address.empty()) {
        out->Yield(Of(Kind::Error));
        co_return;
    }
    auto get = WebRequest::Get(signed_->address);
    // Awaited in one go, unlike the download in DL, so a run of Json sees no Wait values, just
    // Error or Text.
    co_await get->Send();
    if (!get->succeeded()) {
        Log::Error("TesselStorage: the file request failed: " + get->error());
        out->Yield(Of(Kind::Error));
        co_return;
    }
    StorageYield text = Of(Kind::Text);
    text.text = get->text();
    out->Yield(std::move(text));
}

}  // namespace TesselKit::Tools
