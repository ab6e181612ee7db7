/*
 * Builds the web addresses for language files, stored content, streaming and signed links from the
 * server settings. The ServerSettings getters trim their values and, except for the metadata one,
 * bring the trailing slash to a fixed form, so the builders can join pieces by plain
 * concatenation. A builder whose base setting is empty returns an empty string rather than a
 * partial address. Settings are read again on each call, so no address is cached here.
 */
#include "content/ContentAddresses.h"

#include <cctype>

#include "content/ContentPaths.h"
#include "platform/folders/Settings.h"
#include "platform/net/Url.h"

namespace TesselKit {
namespace {

// Begins with a slash, so the base it is joined to must not end in one.
constexpr std::string_view kApi = "/development/tesselang/api/";
constexpr std::string_view kSignedUrlPath = "/api/v1/getFileSignedUrl";

std::string Trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    // Text of nothing but blanks is already empty here, so start stays 0 and substr returns an
    // empty string.
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    return text.substr(start);
}

std::string WithoutTrailingSlash(std::string base) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

std::string WithTrailingSlash(std::string base) {
    // An empty base stays empty; adding a slash would make an unset server look configured to the
    // callers' empty tests.
    if (!base.empty() && base.back() != '/') base.push_back('/');
    return base;
}

std::string Setting(const char* key) { return Trimmed(platform::Settings::Get(key)); }

// The result ends in "?lang=", so the caller must append the encoded language name directly.
std::string LanguageEndpoint(bool testing) {
    const std::string base = ServerSettings::LanguageServer();
    if (base.empty()) return "";
    return base + std::string(kApi) + (testing ? "testing" : "language") + "?lang=";
}

}  // namespace

std::string ServerSettings::LanguageServer() { return WithoutTrailingSlash(Setting(kLanguageServer)); }

std::string ServerSettings::Storage() { return WithTrailingSlash(Setting(kStorage)); }

// No slash is added or removed, and MetadataUrl appends the file name directly, so the setting has
// to carry its own separator.
std::string ServerSettings::Metadata() { return Setting(kMetadata); }

std::string ServerSettings::Streaming() {
    const std::string own = Setting(kStreaming);
    // Without a streaming server of its own, streaming uses the storage address, which already
    // ends in a slash or is empty.
    return own.empty() ? Storage() : WithTrailingSlash(own);
}

std::string ServerSettings::SignedUrlService() { return WithoutTrailingSlash(Setting(kSignedUrlEndpoint)); }

std::string LangServer::LangListUrl() {
    const std::string base = ServerSettings::LanguageServer();
    return base.empty() ? "" : base + std::string(kApi) + "langlist?app=dino";
}

std::string LangServer::LanguageCheckUrl(std::string_view languageName, std::string_view storedStamp, bool testing) {
    const std::string endpoint = LanguageEndpoint(testing);
    if (endpoint.empty()) return "";
    // Both values are encoded so that a reserved character cannot split the query: "A&B" goes in
    // as "A%26B".
    return endpoint + platform::UrlEncode(languageName) + "&app=dino&update=" + platform::UrlEncode(storedStamp);
}

std::string LangServer::LanguageFileUrl(std::string_view languageName, bool testing) {
    const std::string endpoint = LanguageEndpoint(testing);
    if (endpoint.empty()) return "";
    return endpoint + platform::UrlEncode(languageName) + "&app=dino";
}

std::string LangServer::FlagBase(std::string_view thumbUrl) {
    const auto slash = thumbUrl.rfind('/');
    // The slash is kept, so "a/b/flag.png" gives "a/b/"; text without a slash gives an empty base.
    return slash == std::string_view::npos ? std::string() : std::string(thumbUrl.substr(0, slash + 1));
}

std::optional<std::string> LangServer::FlagUrl(std::string_view thumbUrl, std::string_view code) {
    // The code goes into the address unencoded, so it has to pass this check first.
    if (!IsLanguageCode(code)) return std::nullopt;
    return FlagBase(thumbUrl) + std::string(code) + ".png";
}

std::string StorageService::FileUrl(std::string_view fileName) {
    const std::string base = ServerSettings::Storage();
    return base.empty() ? "" : base + platform::UrlEncodePath(fileName);
}

std::string StorageService::StreamingUrl(std::string_view fileName) {
    const std::string base = ServerSettings::Streaming();
    return base.empty() ? "" : base + platform::UrlEncodePath(fileName);
}

std::string StorageService::SignedUrlEndpoint() {
    const std::string base = ServerSettings::SignedUrlService();
    return base.empty() ? "" : base + std::string(kSignedUrlPath);
}

std::string StorageService::MetadataUrl(std::string_view fileName) {
    const std::string base = ServerSettings::Metadata();
    return base.empty() ? "" : base + platform::UrlEncode(fileName);
}

std::string StorageService::SecureAddress(std::string_view url) {
    constexpr std::string_view kPlain = "http://";
    // Shorter text cannot hold the prefix, and the test keeps url[i] in range.
    if (url.size() >= kPlain.size()) {
        bool plain = true;
        for (std::size_t i = 0; i < kPlain.size() && plain; ++i)
            plain = std::tolower(static_cast<unsigned char>(url[i])) == kPlain[i];
        if (plain) return "https://" + std::string(url.substr(kPlain.size()));
    }
    return std::string(url);
}

}  // namespace TesselKit
