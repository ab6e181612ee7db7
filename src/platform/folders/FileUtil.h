#pragma once
// Small file helpers every module uses: atomic writes, bounded reads, safe joins of outside names.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Who may read a file written by WriteFileAtomic: everyone the umask allows, or the owner only
// (0600 from the moment the file exists: tokens and queues of personal data).
enum class FileAccess { Shared, OwnerOnly };

// Replaces `path` with `bytes` all at once: writes a temporary file in the same folder, flushes it
// to disk, then renames it into place. Readers see the old file or the new one, never a part.
// The folder must exist. On failure nothing is left behind and `error` (if given) says why.
// The one way files are replaced in the app.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr,
                     FileAccess access = FileAccess::Shared);

// Writes all of `bytes` to an open file (retrying short writes and interruptions).
bool WriteAll(int fd, std::string_view bytes);
// Flushes a folder's entries to disk, so that a rename or a new file in it is durable.
void SyncFolder(const std::filesystem::path& folder);

// Reads a whole regular file of at most `maxBytes`; nullopt when it is missing, not a regular file,
// unreadable or larger than the limit (`error`, if given, says which).
std::optional<std::string> ReadFile(const std::filesystem::path& path, std::size_t maxBytes,
                                    std::string* error = nullptr);

// True when `name` may be joined under a folder without leaving it: relative, no "." or ".."
// parts, no empty parts, no NUL or control characters, no backslashes, parts of at most 255 bytes.
bool IsSafeRelativePath(std::string_view name);

// `folder / name` when IsSafeRelativePath(name), else nullopt.
std::optional<std::filesystem::path> SafeJoin(const std::filesystem::path& folder, std::string_view name);

// True when `path` is `folder` itself or lies below it, after resolving symlinks of the parts
// that exist ("a/b/../c" and links are seen for what they are).
bool IsInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace platform
