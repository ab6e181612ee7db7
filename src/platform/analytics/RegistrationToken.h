#pragma once
// The messaging registration token: 32 random bytes as hex, made once and kept in a file only its
// owner can read. It never goes to the log.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class RegistrationToken {
public:
    // The token kept in `file`, or a new one written there (owner-only, atomically). A file that
    // holds no token is replaced. nullopt, with `error` set, when no token can be kept.
    static std::optional<std::string> LoadOrCreate(const std::filesystem::path& file, std::string* error = nullptr);
    // 64 lower-case hex digits.
    static bool IsValid(std::string_view token);
};

}  // namespace platform
