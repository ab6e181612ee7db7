/*
 * Isolates tests from the machine through objects whose destructors undo their changes, and adds
 * helpers that write and read whole files as bytes. Declare a TempDir before a ScopedEnv that
 * refers to it, so that the variables revert before the folder is removed.
 */
#pragma once
// Test helpers: a temporary folder removed afterwards, and environment variables set for a scope.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace platform::testing {

class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the XXXXXX in place, so the pattern has to be a modifiable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        // Resolves symbolic links in the temporary path, so it compares equal to paths that other
        // code has canonicalised.
        path_ = std::filesystem::weakly_canonical(pattern);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which matters inside a
        // destructor.
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& rel) const { return path_ / rel; }

private:
    std::filesystem::path path_;
};

// Sets (or unsets, with nullopt) variables; the old values come back at the end of the scope.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ~ScopedEnv() {
        // Undoes the newest change first. If a variable was set twice, the first entry holds the
        // original value and must be applied last.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Apply(it->first, it->second);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ScopedEnv& Set(const std::string& name, std::optional<std::string> value) {
        const char* old = std::getenv(name.c_str());
        // The old value is copied before Apply runs, because setenv may invalidate the pointer
        // from getenv.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        Apply(name, value);
        return *this;
    }

private:
    static void Apply(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Replaces any existing content. The temporary stream closes at the end of the statement, so the
// text can be read back straight away.
inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Returns an empty string when the file cannot be opened, the same as for an empty file.
inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace platform::testing
