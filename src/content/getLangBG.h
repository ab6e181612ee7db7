#pragma once
// Keeps the language cache ("dinlangs" in the persistent data folder) in step with the language
// server when it first runs: the list, every flag, and every language file whose stamp is out of
// date. Each request has its own time limit (`rtoTime`); a failure or a time-out marks the app
// offline ("online" deleted) and hides the object, which ends the synchronisation.
//
// Nothing the server sends leaves "dinlangs": a language code must be 2 to 8 lower-case letters
// (others are skipped with an error line), a flag address may not be a local file, and a language
// file is written only when it reads as a language data file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace platform {
class WebRequest;
}

class getLangBG : public platform::Component {
public:
    static void Describe(platform::TypeInfo<getLangBG>& t);

    // Reply limits: a list or a language file is text of a few hundred KiB at most.
    static constexpr std::uint64_t kMaxListBytes = 4u << 20;
    static constexpr std::uint64_t kMaxLanguageBytes = 16u << 20;
    static constexpr std::uint64_t kMaxFlagBytes = 4u << 20;
    // Longest language name taken from the server (it becomes a query value and a preference key).
    static constexpr std::size_t kMaxLanguageName = 64;

    bool testing = false;  // language files from the server's testing set
    float rtoTime = 5;     // seconds each request may take; set to 5 when the component first runs
    std::string thumb_url;

    // The server's language names and codes (parallel), shared by every instance.
    static inline std::vector<std::string> country;
    static inline std::vector<std::string> sk_country;

    void Start() override;

    // The time-out: deletes "online" and hides the object, which stops its routines.
    void RTO();
    platform::Routine crDir();
    platform::Routine getJSONt(std::string data);
    // Takes the list text and starts the flags; false (with an error line) when it is no list.
    bool loadTotLangs(const std::string& langs);
    platform::Routine downloadAllFlags();
    platform::Routine downloadAllLangs();
    // Writes dinlangs/<fname>.json; false (with an error line) when it cannot be written.
    bool JSonToFile(const std::string& jsonString, const std::string& fname);
    // Writes the bytes of the finished request as dinlangs/<fname>.png.
    bool ImgToFile(const platform::WebRequest& img, const std::string& fname);

private:
    // Sends the request and waits for it under the time limit.
    platform::Routine Fetch(std::shared_ptr<platform::WebRequest> request);
    // Whether language i has a code that may become a file name and a usable name; with
    // `report`, a skipped language gets an error line.
    bool UsableLanguage(std::size_t i, bool report) const;
    bool Hidden() const;
};
