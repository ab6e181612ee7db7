#pragma once
// Client of the storage service: asks for a signed address of a file (a POST of "key", "app" and
// "filepath" to the signed-address endpoint), then fetches the file from that address, into a
// local file or into memory. The routines report through a StorageRun what they yield each frame.
//
//   auto run = std::make_shared<TesselStorage::Run>();
//   StartRoutine(TesselStorage::Json(key, "dino", "1", "texts/eng.json", run));
//   co_await run;                                       // until the routine has ended
//   if (run->current().kind == StorageYield::Kind::Text) Use(run->current().text);
//
// A signed address must be http or https; "http://" is raised to "https://" and anything else
// is refused, so the service cannot make the app read local files. Nothing is written on failure.
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "content/StorageReplies.h"
#include "platform/core/Routine.h"

namespace platform {
class Component;
}

namespace TesselKit::Tools {

// One value a storage routine yields: nothing, "error", "wait", true (done), the storage reply, or
// the fetched text.
struct StorageYield {
    enum class Kind { Nothing, Error, Wait, Done, Reply, Text };
    Kind kind = Kind::Nothing;
    ResponseSingle reply;  // Kind::Reply
    std::string text;      // Kind::Text

    // "null", "error", "wait", "true", "reply", "text": for logs and tests.
    std::string Describe() const;
};

// What a storage routine has yielded: the latest value, each value as it comes (a listener), and
// whether the routine has ended (also when it was stopped).
class StorageRun final : public platform::AsyncOperation {
public:
    bool isDone() const override { return ended_; }
    const StorageYield& current() const { return current_; }
    void OnYield(std::function<void(const StorageYield&)> listener) { listener_ = std::move(listener); }

    // Used by the routines.
    void Yield(StorageYield value);
    void End() { ended_ = true; }

private:
    StorageYield current_;
    std::function<void(const StorageYield&)> listener_;
    bool ended_ = false;
};

class TesselStorage {
public:
    using Run = StorageRun;

    static constexpr std::uint64_t kMaxReplyBytes = 1u << 20;

    // Runs DL on `runner`; yields nothing each frame until DL has the storage reply, then that
    // reply once, and ends. When DL ends without a reply it yields "error" instead.
    static platform::Routine Download(std::string key, std::string app, std::string version, std::string path,
                                      std::string targetPath, platform::Component& runner, std::shared_ptr<StorageRun> out);
    // Fetches the file `path` of `app` into `targetPath`: "error" on failure, "wait" each frame while
    // the file downloads, then true. `resp` receives the storage reply once it has been read.
    static platform::Routine DL(std::string key, std::string app, std::string version, std::string path,
                                std::string targetPath, std::shared_ptr<std::optional<ResponseSingle>> resp,
                                std::shared_ptr<StorageRun> out);
    // Fetches the text file `path` of `app`: "error" on failure, else the text.
    static platform::Routine Json(std::string key, std::string app, std::string version, std::string path,
                                  std::shared_ptr<StorageRun> out);

    // The signed address of a storage reply, raised to https; "" when the reply has no usable one.
    static std::string SignedAddress(const ResponseSingle& reply);
};

}  // namespace TesselKit::Tools
