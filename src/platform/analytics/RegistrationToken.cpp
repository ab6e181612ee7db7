/*
 * Reads the token from its file and, when that fails or the text is not valid, draws a new one and
 * writes it back. The same validity test decides whether a stored token is kept, so changing the
 * format makes existing files be replaced.
 */
#include "platform/analytics/RegistrationToken.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/folders/FileUtil.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

constexpr std::size_t kTokenBytes = 32;

std::optional<std::string> RandomHex(std::string* error) {
    unsigned char bytes[kTokenBytes];
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on until the buffer is full.
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = std::string("no random bytes: ") + std::strerror(errno);
            return std::nullopt;
        }
        got += static_cast<std::size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        // High half first: byte 0x3f becomes "3f".
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

}  // namespace

bool RegistrationToken::IsValid(std::string_view token) {
    if (token.size() != kTokenBytes * 2) return false;
    for (char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::optional<std::string> RegistrationToken::LoadOrCreate(const std::filesystem::path& file, std::string* error) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        if (auto text = ReadFile(file, 1024)) {
            // The file is written with a line end, which must go before the exact length check.
            std::string token = *text;
            while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
            if (IsValid(token)) {
                struct stat st {};
                // Narrows a file that group or others can access, for example from 0644 to 0600.
                if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 077) != 0) ::chmod(file.c_str(), 0600);
                return token;
            }
        }
        Log::Warning("Messaging: " + file.string() + " holds no registration token; a new one is made");
    }
    auto token = RandomHex(error);
    if (!token) return std::nullopt;
    std::filesystem::create_directories(file.parent_path(), ec);
    // A token that could not be stored is not returned, since the next start would make a
    // different one.
    if (!WriteFileAtomic(file, *token + "\n", error, FileAccess::OwnerOnly)) return std::nullopt;
    return token;
}

}  // namespace platform
