#pragma once
// One SQLite file of typed key/value preferences, safe to share between processes.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

enum class PrefType { String, Int, Float };

std::string_view ToString(PrefType type);

struct PrefEntry {
    std::string key;
    PrefType type = PrefType::String;
    std::string value;  // as text: the string itself, a decimal integer, a shortest round-trip float
};

// Every Set/Delete has reached the disk when it returns (WAL, synchronous=FULL): a process killed
// right after loses none of them. Other processes may read and write the same file meanwhile.
// Keys and string values are at most 64 MiB. A file that is corrupt or not a store is renamed to "<file>.corrupt"
// (".corrupt.1", ...) with one error line, and a fresh store takes its place; if no file can be used, values live in
// memory.
class PrefsStore {
public:
    static std::unique_ptr<PrefsStore> Open(const std::filesystem::path& path);
    static std::unique_ptr<PrefsStore> OpenInMemory();
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    bool IsPersistent() const { return !path_.empty(); }

    bool HasKey(std::string_view key);
    std::optional<PrefType> TypeOf(std::string_view key);
    // A key stored with another type reads as `def`.
    std::string GetString(std::string_view key, std::string_view def = "");
    int GetInt(std::string_view key, int def = 0);
    float GetFloat(std::string_view key, float def = 0.f);
    std::optional<PrefEntry> Entry(std::string_view key);

    // False (with an error line) when the value could not be stored.
    bool SetString(std::string_view key, std::string_view value);
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

    std::vector<PrefEntry> Keys();  // sorted by key

private:
    struct Statements;
    struct Stored {
        PrefType type = PrefType::String;
        std::string text;
        long long integer = 0;
        double real = 0.0;
    };
    PrefsStore() = default;
    // Empty on success; else why, with `fileIsBad` telling whether the file itself is unusable.
    std::string OpenConnection(const std::filesystem::path& path, bool& fileIsBad);
    void CloseConnection();
    // Opens `path`; a bad file is set aside for a fresh one, and memory is the last resort.
    void Attach(const std::filesystem::path& path);
    bool Check(int rc, const std::string& why, std::string_view what, std::string_view key);
    bool Write(sqlite3_stmt* statement, std::string_view what, std::string_view key);
    std::optional<Stored> Read(std::string_view key);
    static std::optional<Stored> Decode(sqlite3_stmt* row, int typeColumn);
    static bool FitsLimit(std::string_view text, std::string_view what, std::string_view key);

    std::mutex mutex_;
    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> statements_;
};

}  // namespace platform
