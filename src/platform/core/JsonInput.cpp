/*
 * Turns outside JSON text or files into a parsed document, or into nullopt plus an error text.
 * ReadJsonFile checks the size on disk, loads the bytes and hands them to ParseJson, which applies
 * the size and depth limits itself. The error texts are predicates without a subject, so the
 * caller can put a file name in front.
 */
#include "platform/core/JsonInput.h"

#include <fstream>
#include <sstream>

namespace platform {
namespace {

// Unrelated to nlohmann's exceptions, so its handler cannot be confused with theirs.
struct TooDeep {};

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// nlohmann's messages start with "[json.exception.parse_error.101] parse error at line 1, ...".
std::string Detail(const nlohmann::json::exception& e) {
    std::string detail = e.what();
    if (auto pos = detail.find("] "); pos != std::string::npos) detail.erase(0, pos + 2);
    return detail;
}

}  // namespace

std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* error, JsonLimits limits) {
    if (text.size() > limits.maxBytes) {
        SetError(error, "is larger than " + std::to_string(limits.maxBytes) + " bytes");
        return std::nullopt;
    }
    // The parser itself keeps its own stack; the callback stops it before the document gets deeper
    // than later code (dumping, copying, walking) may safely recurse.
    const auto guard = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        // The root container starts at depth 0, so with maxDepth 128 the 128th nested level (depth
        // 127) passes and the 129th throws.
        if ((event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start) &&
            depth >= limits.maxDepth)
            throw TooDeep{};
        return true;
    };
    try {
        return nlohmann::json::parse(text.begin(), text.end(), guard);
    } catch (const TooDeep&) {
        SetError(error, "nests deeper than " + std::to_string(limits.maxDepth) + " levels");
    } catch (const nlohmann::json::out_of_range& e) {
        SetError(error, "holds a value out of range (" + Detail(e) + ")");
    } catch (const nlohmann::json::exception& e) {
        SetError(error, "is not valid JSON (" + Detail(e) + ")");
    }
    return std::nullopt;
}

std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& path, std::string* error, JsonLimits limits) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        SetError(error, "cannot be read (" + ec.message() + ")");
        return std::nullopt;
    }
    // Tested before reading, so an oversized file is never loaded into memory.
    if (size > limits.maxBytes) {
        SetError(error, "is larger than " + std::to_string(limits.maxBytes) + " bytes");
        return std::nullopt;
    }
    // Binary mode keeps line endings untouched, so byte offsets in parse errors match the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetError(error, "cannot be read");
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ParseJson(ss.str(), error, limits);
}

}  // namespace platform
