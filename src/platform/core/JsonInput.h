#pragma once
// The one way to read JSON that comes from outside (files, replies, scripts): size and nesting
// are checked while parsing, so no later recursion can be driven deep by the input, and every
// parser error, number overflows included, comes back as an error text instead of an exception.
//
//   std::string error;
//   auto j = platform::ReadJsonFile(path, &error);   // nullopt, error "is not valid JSON (...)"
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

struct JsonLimits {
    std::size_t maxBytes = 16u << 20;
    int maxDepth = 128;  // objects and arrays together
};

// Parses `text`; on failure nullopt and `error` says what and where (byte offset).
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* error = nullptr, JsonLimits limits = {});
// Reads and parses a file; `error` as above, or "cannot be read (...)" / "is larger than N bytes".
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& path, std::string* error = nullptr,
                                           JsonLimits limits = {});

}  // namespace platform
