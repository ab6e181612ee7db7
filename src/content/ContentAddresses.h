#pragma once
// Request addresses of the language server and of the storage and metadata services, built from
// the deployment settings. A base address that is not set gives an empty address: the request
// fails at once as a network error and the app carries on offline. Values from outside (language
// names, stamps, file names) are percent-encoded.
#include <optional>
#include <string>
#include <string_view>

namespace TesselKit {

// Setting keys (settings file, KESTREL_* environment, command line).
struct ServerSettings {
    static constexpr const char* kLanguageServer = "languageServer";        // base address
    static constexpr const char* kStorage = "storageUrl";                   // URL_STORAGE
    static constexpr const char* kSignedUrlEndpoint = "signedUrlEndpoint";  // base of the signed-address service
    static constexpr const char* kMetadata = "metadataUrl";                 // URL_API_FILE_METADATA
    static constexpr const char* kStreaming = "streamingUrl";               // URL_STREAMING

    // The language server's base address without a trailing "/"; "" when not set.
    static std::string LanguageServer();
    // URL_STORAGE, ending in "/"; "" when not set.
    static std::string Storage();
    // URL_API_FILE_METADATA as set (it ends in "...?file_path="); "" when not set.
    static std::string Metadata();
    // URL_STREAMING, ending in "/": its own setting, else the storage address.
    static std::string Streaming();
    // The signed-address service's base without a trailing "/"; "" when not set.
    static std::string SignedUrlService();
};

struct LangServer {
    // base + "/development/tesselang/api/langlist?app=dino"
    static std::string LangListUrl();
    // base + ".../language?lang=" + name + "&app=dino&update=" + stamp ("testing" instead of
    // "language" for the server's testing set). An empty stamp ends the address in "&update=".
    static std::string LanguageCheckUrl(std::string_view languageName, std::string_view storedStamp, bool testing);
    // base + ".../language?lang=" + name + "&app=dino" (or ".../testing?...").
    static std::string LanguageFileUrl(std::string_view languageName, bool testing);
    // `thumb_url` up to and including its last "/"; "" when it has none.
    static std::string FlagBase(std::string_view thumbUrl);
    // FlagBase(thumbUrl) + code + ".png"; nullopt when `code` is no language code.
    static std::optional<std::string> FlagUrl(std::string_view thumbUrl, std::string_view code);
};

struct StorageService {
    // URL_STORAGE + file name ("" when the storage is not set).
    static std::string FileUrl(std::string_view fileName);
    // URL_STREAMING + file name.
    static std::string StreamingUrl(std::string_view fileName);
    // The POST address for signed addresses: service base + "/api/v1/getFileSignedUrl".
    static std::string SignedUrlEndpoint();
    // URL_API_FILE_METADATA + file name.
    static std::string MetadataUrl(std::string_view fileName);
    // A signed address with its "http://" scheme raised to "https://"; other addresses unchanged.
    static std::string SecureAddress(std::string_view url);
};

}  // namespace TesselKit
