// Address helpers: encoded text holds only unreserved bytes and "%XX" (and "/" for paths), a
// scheme is lower-case, a file address gives an absolute path. The token file: a token read back
// is always a valid one.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../common/FuzzSupport.h"
#include "platform/analytics/RegistrationToken.h"
#include "platform/net/Url.h"

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

bool Encoded(std::string_view s, bool keepSlash) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || (keepSlash && c == '/')) continue;
        if (c != '%' || i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
            return false;
        i += 2;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::Quiet();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(Encoded(platform::UrlEncode(text), false), "UrlEncode left a reserved byte");
    Check(Encoded(platform::UrlEncodePath(text), true), "UrlEncodePath left a reserved byte");
    for (char c : platform::UrlScheme(text))
        Check(!std::isupper(static_cast<unsigned char>(c)), "UrlScheme is not lower-case");
    if (auto path = platform::FileUrlPath(text)) Check(path->is_absolute(), "FileUrlPath gave a relative path");

    const auto file = fuzz_support::WriteScratch("token", data, size);
    std::string error;
    if (auto token = platform::RegistrationToken::LoadOrCreate(file, &error))
        Check(platform::RegistrationToken::IsValid(*token), "a token file gave an invalid token");
    return 0;
}
