/*
 * Percent-encodes text for addresses and takes schemes and local paths out of them. The functions
 * keep no state and work on bytes, so UTF-8 text is encoded byte by byte. Parsing checks only the
 * part it needs and never decodes percent signs.
 */
#include "platform/net/Url.h"

#include <cctype>

namespace platform {
namespace {

bool IsUnreserved(unsigned char c) {
    // isalnum follows the locale and may accept bytes from 0x80 up, hence the extra limit to
    // ASCII.
    return std::isalnum(c) ? c < 0x80 : (c == '-' || c == '.' || c == '_' || c == '~');
}

std::string Encode(std::string_view text, bool keepSlash) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c) || (keepSlash && c == '/')) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            // The high four bits come first: "?" is 0x3F, so 3 and 15 give "%3F".
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string UrlEncode(std::string_view text) { return Encode(text, false); }

std::string UrlEncodePath(std::string_view path) { return Encode(path, true); }

std::string UrlScheme(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return "";
    for (std::size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        const bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok || c >= 0x80) return "";
    }
    return Lower(url.substr(0, colon));
}

std::optional<std::filesystem::path> FileUrlPath(std::string_view url) {
    constexpr std::string_view kPrefix = "file://";
    if (url.size() < kPrefix.size() || Lower(url.substr(0, kPrefix.size())) != kPrefix) return std::nullopt;
    std::string_view rest = url.substr(kPrefix.size());
    constexpr std::string_view kLocalhost = "localhost/";
    // One character less than the prefix is removed, so "localhost/a" leaves "/a" with its leading
    // slash.
    if (rest.size() >= kLocalhost.size() && Lower(rest.substr(0, kLocalhost.size())) == kLocalhost)
        rest.remove_prefix(kLocalhost.size() - 1);
    if (rest.empty() || rest.front() != '/') return std::nullopt;
    // System calls would end the path at a zero byte and open another file than the one named.
    if (rest.find('\0') != std::string_view::npos) return std::nullopt;
    // "file:///" + "/abs/path" gives extra leading slashes; they name the same path.
    while (rest.size() > 1 && rest[1] == '/') rest.remove_prefix(1);
    return std::filesystem::path(std::string(rest));
}

}  // namespace platform
