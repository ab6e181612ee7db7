/*
 * Keeps typed key/value preferences in an SQLite file. Opening checks the file before writing to
 * it, sets a damaged or foreign one aside and starts afresh, and falls back to memory when no file
 * can be used. OpenConnection leaves five prepared statements behind, and a null statements_ marks
 * a store that can't work: reads then find nothing and writes return false. Public operations take
 * mutex_ and go through Read or Write, which reset the statement and report errors; those helpers
 * expect the lock to be held already.
 */
#include "platform/prefs/PrefsStore.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include <sqlite3.h>

#include "platform/log/Log.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// Another process may hold the write lock while it commits; wait that long before giving up.
constexpr int kBusyTimeoutMs = 5000;
constexpr int kMaxAsideNames = 1000;
// Far above any real preference, and below what a bound length (an int) can carry.
constexpr std::size_t kMaxBytes = std::size_t{64} << 20;
// Marks the file as ours ("KPRF") so that another program's database is never taken for a store.
constexpr int kApplicationId = 0x4B505246;

// `value` has no declared type, so SQLite keeps text, integer or real just as it was bound. IF NOT
// EXISTS matters when another process creates the table between the checks and this statement.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('string', 'int', 'float')),"
    " value) WITHOUT ROWID";

// Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and
// 779 & 0xff is 11, SQLITE_CORRUPT.
bool IsCorruption(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::optional<PrefType> ParseType(std::string_view text) {
    if (text == "string") return PrefType::String;
    if (text == "int") return PrefType::Int;
    if (text == "float") return PrefType::Float;
    return std::nullopt;
}

// Narrowing to float first gives the shortest text that reads back as the same float: 0.1f comes
// back from the file as 0.10000000149... and is shown as "0.1". NaN is spelled out here so that
// its sign can't change the text.
std::string FloatText(double value) {
    float f = static_cast<float>(value);
    if (std::isnan(f)) return "nan";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, f);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(f);
}

// Runs any query that yields a single integer. A failure to prepare or step gives nullopt, which
// the caller can tell from a real 0; finalizing a null statement does nothing.
std::optional<int> PragmaInt(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    std::optional<int> out;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        out = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return out;
}

// Two settings are needed: the first stops the checkpoint on close that would fold the log into
// the database, the second stops SQLite from deleting the log file.
void SetKeepLogOnClose(sqlite3* db, bool keep) {
    int flag = keep ? 1 : 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, flag, nullptr);
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &flag);
}

// Resets a statement when the call that used it ends, whatever path it leaves by.
struct Use {
    sqlite3_stmt* statement;
    explicit Use(sqlite3_stmt* s) : statement(s) {}
    // Without the reset, a SELECT stopped at its first row would keep its read transaction open.
    // Clearing the bindings frees the copies of key and value.
    ~Use() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

// SQLITE_TRANSIENT makes SQLite copy the key, so the view need not outlive the call. The cast to
// int relies on FitsLimit having passed the key first.
void BindKey(sqlite3_stmt* statement, std::string_view key) {
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// Keeps the unreadable file (and its journal) under a free "<file>.corrupt[.N]" name.
std::optional<fs::path> SetAside(const fs::path& path, std::string& why) {
    std::error_code ec;
    fs::path aside;
    for (int n = 0; n < kMaxAsideNames; ++n) {
        aside = path;
        aside += n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
        // symlink_status doesn't follow links, so a dangling link also counts as a taken name.
        // Clearing `aside` each time leaves it empty only when every name was taken.
        if (!fs::exists(fs::symlink_status(aside, ec))) break;
        aside.clear();
    }
    if (aside.empty()) {
        why = "no free name beside it";
        return std::nullopt;
    }
    fs::rename(path, aside, ec);
    if (ec) {
        why = ec.message();
        return std::nullopt;
    }
    // A stale journal would be replayed into the fresh store; it belongs to the old file.
    for (const char* suffix : {"-wal", "-journal"}) {
        fs::path from = path;
        from += suffix;
        fs::path to = aside;
        to += suffix;
        if (fs::exists(fs::symlink_status(from, ec))) fs::rename(from, to, ec);
    }
    // The -shm file is just an index that SQLite rebuilds from the log, so it is dropped and not
    // kept.
    fs::path shm = path;
    shm += "-shm";
    fs::remove(shm, ec);
    return aside;
}

}  // namespace

// The names must match ParseType and the CHECK list in kSchema, or stored rows could not be read
// back.
std::string_view ToString(PrefType type) {
    switch (type) {
        case PrefType::String: return "string";
        case PrefType::Int: return "int";
        case PrefType::Float: return "float";
    }
    return "string";
}

// The pointers start out null so that CloseConnection can finalize a set that was only partly
// prepared.
struct PrefsStore::Statements {
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    sqlite3_stmt* list = nullptr;
};

// Never returns null. A failure to create the folder is ignored here because opening the file then
// fails as well, and Attach reports that.
std::unique_ptr<PrefsStore> PrefsStore::Open(const fs::path& path) {
    std::unique_ptr<PrefsStore> store(new PrefsStore());
    std::error_code ec;
    if (!path.parent_path().empty()) fs::create_directories(path.parent_path(), ec);
    store->Attach(path);
    return store;
}

// path_ stays empty, which is how callers can tell that nothing is kept on disk.
std::unique_ptr<PrefsStore> PrefsStore::OpenInMemory() {
    std::unique_ptr<PrefsStore> store(new PrefsStore());
    bool ignored = false;
    store->OpenConnection(":memory:", ignored);
    return store;
}

PrefsStore::~PrefsStore() { CloseConnection(); }

// Returns an empty string on success and the reason otherwise, with the connection closed again.
// fileIsBad is set only when the file itself is at fault and should be moved aside; a busy or
// unreachable file must stay where it is.
std::string PrefsStore::OpenConnection(const fs::path& path, bool& fileIsBad) {
    fileIsBad = false;
    // NOMUTEX leaves locking to mutex_. EXRESCODE turns on extended codes, so comparisons with
    // primary codes need the & 0xff mask.
    int rc = sqlite3_open_v2(path.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                             nullptr);
    // The message has to be copied before CloseConnection, which gives up the connection that owns
    // it.
    auto fail = [&](bool badFile) {
        std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        fileIsBad = badFile || IsCorruption(rc);
        CloseConnection();
        return why.empty() ? std::string("unknown error") : why;
    };
    if (rc != SQLITE_OK) {
        std::error_code ec;
        auto status = fs::status(path, ec);
        // Something that exists but isn't a regular file, such as a folder, can never become a
        // store, so it counts as bad.
        return fail(fs::exists(status) && !fs::is_regular_file(status));
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Until the file has passed the checks, closing must leave its log as it is: a bad file is
    // set aside together with its log, and SQLite would otherwise fold in or drop the log on close.
    SetKeepLogOnClose(db_, true);

    sqlite3_stmt* check = nullptr;
    // The full check: the quick one takes a file whose rows are out of key order (one key twice) for sound.
    rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check(1)", -1, &check, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(check);
    std::string verdict;
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check, 0);
        verdict = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(check);
    // A plain error here is the file itself (a file format this SQLite cannot read, say); other
    // codes (busy, I/O) leave it where it is.
    if (rc != SQLITE_ROW) return fail((rc & 0xff) == SQLITE_ERROR);
    if (verdict != "ok") {
        CloseConnection();
        fileIsBad = true;
        return "damaged: " + verdict;
    }

    // Someone else's database keeps its bytes: look at it before anything is written to it.
    // One read transaction, so a store another process is creating right now is seen whole.
    rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    const auto appId = PragmaInt(db_, "PRAGMA application_id");
    const auto objects = PragmaInt(db_, "SELECT count(*) FROM sqlite_schema");
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK || !appId || !objects) return fail(false);
    // A new, empty file has no objects and no mark; it passes here and gets its table below. A
    // file with objects but another mark belongs to some other program.
    if (*objects > 0 && *appId != kApplicationId) {
        CloseConnection();
        fileIsBad = true;
        return "not a preference store";
    }

    // The file is known to be a store or empty, so closing may fold in the log as usual from here
    // on.
    SetKeepLogOnClose(db_, false);

    // WAL lets readers of other processes go on while one writes; FULL syncs the log at every
    // commit, so a returned Set survives the process being killed (and the machine losing power).
    rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(false);

    // Only a file without the mark gets the table. BEGIN IMMEDIATE takes the write lock at once,
    // so two processes starting together create it one after the other.
    if (*appId != kApplicationId) {
        // The table and the mark appear together, for the same reason.
        const std::string create = std::string("BEGIN IMMEDIATE; ") + kSchema +
                                   "; PRAGMA application_id = " + std::to_string(kApplicationId) + "; COMMIT";
        rc = sqlite3_exec(db_, create.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            // The reason is read before ROLLBACK, which would replace it. The rollback is needed
            // because a failing script stops midway and can leave its transaction open.
            std::string why = sqlite3_errmsg(db_);
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            CloseConnection();
            return why;
        }
    }

    statements_ = std::make_unique<Statements>();
    // The upsert replaces the type along with the value, so a key set first as int and then as
    // string still has one row.
    const struct {
        sqlite3_stmt** target;
        const char* sql;
    } prepared[] = {
        {&statements_->get, "SELECT type, value FROM prefs WHERE key = ?1"},
        {&statements_->set,
         "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
         " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&statements_->erase, "DELETE FROM prefs WHERE key = ?1"},
        {&statements_->eraseAll, "DELETE FROM prefs"},
        {&statements_->list, "SELECT key, type, value FROM prefs ORDER BY key"},
    };
    for (const auto& p : prepared) {
        rc = sqlite3_prepare_v3(db_, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.target, nullptr);
        // A "prefs" table of another shape: a database, but not one of ours.
        if (rc != SQLITE_OK) return fail((rc & 0xff) == SQLITE_ERROR);
    }
    return {};
}

// Statements go before the connection they belong to. Both members end up null, so a second call,
// as from the destructor after a failed open, does nothing.
void PrefsStore::CloseConnection() {
    if (statements_) {
        for (sqlite3_stmt* s :
             {statements_->get, statements_->set, statements_->erase, statements_->eraseAll, statements_->list})
            sqlite3_finalize(s);
        statements_.reset();
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Tries the file, then a fresh file after moving a bad one aside, then memory. Each failure adds
// to `line`, so the log gets one message with the whole story.
void PrefsStore::Attach(const fs::path& path) {
    path_ = path;
    bool bad = false;
    std::string reason = OpenConnection(path, bad);
    if (reason.empty()) return;
    std::string line = "Prefs: the store " + path.string();
    if (bad) {
        std::string why;
        if (auto aside = SetAside(path, why)) {
            bool ignored = false;
            std::string again = OpenConnection(path, ignored);
            if (again.empty()) {
                Log::Error(line + " could not be read (" + reason + "); it was kept as " + aside->string() +
                           " and a fresh store is used");
                return;
            }
            line += " could not be read (" + reason + "); it was kept as " + aside->string() +
                    " but no fresh store could be made (" + again + ")";
        } else {
            line += " could not be read (" + reason + ") nor moved aside (" + why + ")";
        }
    } else {
        line += " could not be opened (" + reason + ")";
    }
    Log::Error(line + "; preferences are kept in memory for this run");
    // An empty path_ tells callers that the file is not in use. If even the memory database fails,
    // statements_ stays null and the operations fail quietly.
    path_.clear();
    bool ignored = false;
    OpenConnection(":memory:", ignored);
}

// `why` is passed in as text because the statement has been reset by now, and the connection's own
// message may have changed.
bool PrefsStore::Check(int rc, const std::string& why, std::string_view what, std::string_view key) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return true;
    // Damage found while running is only reported: the next start sets the file aside.
    Log::Error("Prefs: could not " + std::string(what) + " \"" + std::string(key) + "\" (" + why + ")");
    return false;
}

// The row's type and value columns; nullopt for a type this build does not know.
std::optional<PrefsStore::Stored> PrefsStore::Decode(sqlite3_stmt* row, int typeColumn) {
    // The value must sit right after the type: `get` passes column 0 and `list` passes 1, as its
    // key comes first.
    const unsigned char* typeText = sqlite3_column_text(row, typeColumn);
    auto type = ParseType(typeText ? reinterpret_cast<const char*>(typeText) : "");
    if (!type) return std::nullopt;
    const int valueColumn = typeColumn + 1;
    Stored out;
    out.type = *type;
    switch (*type) {
        case PrefType::String: {
            // The text is fetched before its byte count, since fetching may convert the value.
            // Using the count keeps text with embedded zero bytes whole.
            const unsigned char* text = sqlite3_column_text(row, valueColumn);
            if (text)
                out.text.assign(reinterpret_cast<const char*>(text),
                                static_cast<std::size_t>(sqlite3_column_bytes(row, valueColumn)));
            break;
        }
        case PrefType::Int:
            // Read as 64 bits so that GetInt can notice a value too large for an int and not cut
            // it short.
            out.integer = sqlite3_column_int64(row, valueColumn);
            out.text = std::to_string(out.integer);
            break;
        case PrefType::Float:
            // SQLite stores NaN as NULL.
            out.real = sqlite3_column_type(row, valueColumn) == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN()
                                                                            : sqlite3_column_double(row, valueColumn);
            out.text = FloatText(out.real);
            break;
    }
    return out;
}

// A missing key, an unknown type, an oversized key, a failed read and an unusable store all give
// nullopt; of these, an oversized key and a failed read are logged.
std::optional<PrefsStore::Stored> PrefsStore::Read(std::string_view key) {
    if (!statements_ || !FitsLimit(key, "read", key)) return std::nullopt;
    std::optional<Stored> out;
    int rc = SQLITE_OK;
    std::string why;
    {
        // The inner block ends `use` before Check logs, so the statement is already reset by then;
        // the error message is taken inside, ahead of that reset.
        sqlite3_stmt* s = statements_->get;
        Use use(s);
        BindKey(s, key);
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW)
            out = Decode(s, 0);
        else if (rc != SQLITE_DONE)
            why = sqlite3_errmsg(db_);
    }
    Check(rc, why, "read", key);
    return out;
}

bool PrefsStore::FitsLimit(std::string_view text, std::string_view what, std::string_view key) {
    if (text.size() <= kMaxBytes) return true;
    // The key may itself be the oversized text, so only its first 64 bytes go to the log.
    Log::Error("Prefs: could not " + std::string(what) + " \"" + std::string(key.substr(0, 64)) + "\" (more than " +
               std::to_string(kMaxBytes >> 20) + " MiB)");
    return false;
}

// The caller binds the values first. Outside an explicit transaction each step commits by itself,
// so SQLITE_DONE means the change is written.
bool PrefsStore::Write(sqlite3_stmt* statement, std::string_view what, std::string_view key) {
    int rc = SQLITE_OK;
    std::string why;
    {
        Use use(statement);
        rc = sqlite3_step(statement);
        if (rc != SQLITE_DONE) why = sqlite3_errmsg(db_);
    }
    return Check(rc, why, what, key);
}

// True for a key of any known type, so GetInt can still return its default for a key that exists
// as a string.
bool PrefsStore::HasKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    return Read(key).has_value();
}

std::optional<PrefType> PrefsStore::TypeOf(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto stored = Read(key);
    if (!stored) return std::nullopt;
    return stored->type;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view def) {
    std::lock_guard lock(mutex_);
    auto stored = Read(key);
    // No conversion between types takes place: an int 5 read as a string gives `def`, not "5".
    if (!stored || stored->type != PrefType::String) return std::string(def);
    return stored->text;
}

int PrefsStore::GetInt(std::string_view key, int def) {
    std::lock_guard lock(mutex_);
    auto stored = Read(key);
    if (!stored || stored->type != PrefType::Int) return def;
    // A row holding 3000000000 is a valid stored integer but doesn't fit a 32-bit int, so it reads
    // as the default.
    if (stored->integer < std::numeric_limits<int>::min() || stored->integer > std::numeric_limits<int>::max())
        return def;
    return static_cast<int>(stored->integer);
}

float PrefsStore::GetFloat(std::string_view key, float def) {
    std::lock_guard lock(mutex_);
    auto stored = Read(key);
    if (!stored || stored->type != PrefType::Float) return def;
    return static_cast<float>(stored->real);
}

// Gives the value as text whatever its type, a float in the short form made by FloatText.
std::optional<PrefEntry> PrefsStore::Entry(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto stored = Read(key);
    if (!stored) return std::nullopt;
    return PrefEntry{std::string(key), stored->type, stored->text};
}

bool PrefsStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    // Limits are checked before anything is bound. Once a value is bound, Write must follow, as it
    // is what clears the bindings again.
    if (!statements_ || !FitsLimit(key, "store", key) || !FitsLimit(value, "store", key)) return false;
    sqlite3_stmt* s = statements_->set;
    BindKey(s, key);
    sqlite3_bind_text(s, 2, "string", -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return Write(s, "store", key);
}

bool PrefsStore::SetInt(std::string_view key, int value) {
    std::lock_guard lock(mutex_);
    if (!statements_ || !FitsLimit(key, "store", key)) return false;
    sqlite3_stmt* s = statements_->set;
    BindKey(s, key);
    sqlite3_bind_text(s, 2, "int", -1, SQLITE_STATIC);
    sqlite3_bind_int64(s, 3, value);
    return Write(s, "store", key);
}

bool PrefsStore::SetFloat(std::string_view key, float value) {
    std::lock_guard lock(mutex_);
    if (!statements_ || !FitsLimit(key, "store", key)) return false;
    sqlite3_stmt* s = statements_->set;
    BindKey(s, key);
    sqlite3_bind_text(s, 2, "float", -1, SQLITE_STATIC);
    // Widening a float to double is exact, so GetFloat narrows it back to the same value.
    sqlite3_bind_double(s, 3, value);
    return Write(s, "store", key);
}

// Deleting a key that isn't there also returns true, since a DELETE that matches no row still ends
// in SQLITE_DONE.
bool PrefsStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (!statements_ || !FitsLimit(key, "delete", key)) return false;
    BindKey(statements_->erase, key);
    return Write(statements_->erase, "delete", key);
}

bool PrefsStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    if (!statements_) return false;
    // "every key" only fills the log line; this statement takes no parameters.
    return Write(statements_->eraseAll, "delete", "every key");
}

// Rows come in key order. When listing fails midway, the error is logged and the entries gathered
// so far are returned.
std::vector<PrefEntry> PrefsStore::Keys() {
    std::lock_guard lock(mutex_);
    std::vector<PrefEntry> out;
    if (!statements_) return out;
    int rc = SQLITE_OK;
    std::string why;
    {
        sqlite3_stmt* s = statements_->list;
        Use use(s);
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            auto stored = Decode(s, 1);
            // A row with an unknown type is skipped, in line with HasKey, which doesn't see it
            // either.
            if (!stored) continue;
            const unsigned char* key = sqlite3_column_text(s, 0);
            std::string name(key ? reinterpret_cast<const char*>(key) : "",
                             static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
            out.push_back(PrefEntry{std::move(name), stored->type, std::move(stored->text)});
        }
        if (rc != SQLITE_DONE) why = sqlite3_errmsg(db_);
    }
    Check(rc, why, "list", "every key");
    return out;
}

}  // namespace platform
