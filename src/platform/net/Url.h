#pragma once
// Address helpers: percent-encoding of values that go into addresses, and local file addresses.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Percent-encodes every byte but A-Z a-z 0-9 - . _ ~ (query values, form fields).
std::string UrlEncode(std::string_view text);

// Like UrlEncode, but keeps "/" (a path whose parts were checked before).
std::string UrlEncodePath(std::string_view path);

// The lower-cased scheme ("http", "https", "file"), or "" when the address has none.
std::string UrlScheme(std::string_view url);

// The local path of a file address, taken as it stands (callers put "file:///" in front of a
// plain path, so nothing is percent-decoded): "file:///a/b", "file:////a/b" and
// "file://localhost/a/b" give "/a/b". nullopt for other hosts, relative paths and other schemes.
std::optional<std::filesystem::path> FileUrlPath(std::string_view url);

}  // namespace platform
