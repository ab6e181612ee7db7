/*
 * Tests the preference store through the static Prefs calls, and through PrefsStore where a file
 * is prepared or read back directly. PrefsTest covers typed reads, overwriting, deleting and
 * listing in a temporary file. The PrefsBadFile tests spoil a file or its folder first and then
 * expect Prefs::Open to carry on with a fresh store or in memory. PrefsDefaultTest sets the
 * environment and the data folder before opening, because the default path depends on both. Prefs
 * works on one current store, so the tests close or reopen it to switch files or to prove that
 * values reached the disk.
 */
#include "platform/prefs/Prefs.h"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/folders/FileUtil.h"
#include "platform/folders/Folders.h"
#include "platform/folders/TestFolders.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteText;

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override { Prefs::Open(file); }
    // Closes the store while its folder still exists; tmp is destroyed after TearDown.
    void TearDown() override { Prefs::Close(); }
    TempDir tmp;
    // Built from tmp, so it must stay declared after it.
    fs::path file = tmp / "prefs.sqlite";
};

TEST_F(PrefsTest, MissingKeysReadAsDefaults) {
    EXPECT_FALSE(Prefs::HasKey("lang"));
    EXPECT_EQ(Prefs::GetString("lang"), "");
    EXPECT_EQ(Prefs::GetString("lang", "eng"), "eng");
    EXPECT_EQ(Prefs::GetInt("cv"), 0);
    EXPECT_EQ(Prefs::GetInt("cv", 3), 3);
    EXPECT_EQ(Prefs::GetFloat("f"), 0.f);
    EXPECT_EQ(Prefs::GetFloat("f", 2.5f), 2.5f);
}

// Each getter answers only for its own type; any other stored type reads as the default.
TEST_F(PrefsTest, TypeMismatchReadsTheDefault) {
    // All rows write the same key, so each one also replaces a value of another type or content.
    // The fallbacks below ("def", -1, -1.5) differ from every stored value, which tells a stored 0
    // or empty string from a default. Nothing is converted: the string "12" does not read as the
    // int 12, nor the int 12 as 12.0.
    const struct {
        const char* name;
        std::function<bool()> set;
        std::string asString;
        int asInt;
        float asFloat;
    } cases[] = {
        {"string", [] { return Prefs::SetString("k", "12"); }, "12", -1, -1.5f},
        {"empty string", [] { return Prefs::SetString("k", ""); }, "", -1, -1.5f},
        {"int", [] { return Prefs::SetInt("k", 12); }, "def", 12, -1.5f},
        {"int zero", [] { return Prefs::SetInt("k", 0); }, "def", 0, -1.5f},
        {"float", [] { return Prefs::SetFloat("k", 12.f); }, "def", -1, 12.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.set());
        EXPECT_TRUE(Prefs::HasKey("k"));
        EXPECT_EQ(Prefs::GetString("k", "def"), c.asString);
        EXPECT_EQ(Prefs::GetInt("k", -1), c.asInt);
        EXPECT_EQ(Prefs::GetFloat("k", -1.5f), c.asFloat);
    }
}

TEST_F(PrefsTest, ValuesRoundTripExactly) {
    // The length is given because the literal alone would end at the NUL.
    const std::string nul("a\0b", 3);
    // Would end the statement and drop a table if keys or values were pasted into SQL text.
    const std::string sqlish = "x'); DROP TABLE prefs; --";
    ASSERT_TRUE(Prefs::SetString(nul, nul));
    ASSERT_TRUE(Prefs::SetString(sqlish, sqlish));
    // The space inside the key matters; the name without it is checked below and must be missing.
    ASSERT_TRUE(Prefs::SetString("ResetDataPersistence _V1", "alreadyReset"));
    ASSERT_TRUE(Prefs::SetString("pwait", "Please wait  ..."));
    ASSERT_TRUE(
        Prefs::SetString("utf8", "\xd8\xa7\xd9\x84\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a\xd8\xa9 \xe6\x97\xa5\xe6\x9c\xac"));
    ASSERT_TRUE(Prefs::SetString("big", std::string(1 << 20, 'z')));
    ASSERT_TRUE(Prefs::SetInt("min", std::numeric_limits<int>::min()));
    ASSERT_TRUE(Prefs::SetInt("max", std::numeric_limits<int>::max()));
    ASSERT_TRUE(Prefs::SetFloat("tenth", 0.1f));
    // The smallest positive float, lost if a conversion rounds subnormal values to zero.
    ASSERT_TRUE(Prefs::SetFloat("tiny", std::numeric_limits<float>::denorm_min()));
    ASSERT_TRUE(Prefs::SetFloat("inf", -std::numeric_limits<float>::infinity()));
    // SQLite turns a NaN given as a double into NULL, yet the value must come back as NaN and not
    // as the default 0.
    ASSERT_TRUE(Prefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN()));

    Prefs::Open(file);  // from the file, not from anything cached
    EXPECT_EQ(Prefs::GetString(nul), nul);
    EXPECT_FALSE(Prefs::HasKey("a")) << "a key is not cut at a NUL";
    EXPECT_EQ(Prefs::GetString(sqlish), sqlish);
    EXPECT_EQ(Prefs::GetString("ResetDataPersistence _V1"), "alreadyReset");
    EXPECT_FALSE(Prefs::HasKey("ResetDataPersistence_V1"));
    EXPECT_EQ(Prefs::GetString("pwait"), "Please wait  ...");
    EXPECT_EQ(Prefs::GetString("utf8"),
              "\xd8\xa7\xd9\x84\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a\xd8\xa9 \xe6\x97\xa5\xe6\x9c\xac");
    EXPECT_EQ(Prefs::GetString("big"), std::string(1 << 20, 'z'));
    EXPECT_EQ(Prefs::GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(Prefs::GetInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(Prefs::GetFloat("tenth"), 0.1f);
    EXPECT_EQ(Prefs::GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(Prefs::GetFloat("inf"), -std::numeric_limits<float>::infinity());
    // NaN is not equal to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(Prefs::GetFloat("nan")));
    // One for each of the twelve Set calls above.
    EXPECT_EQ(Prefs::Keys().size(), 12u) << "the SQL-looking key dropped nothing";
}

TEST_F(PrefsTest, OverwriteChangesTheType) {
    Prefs::SetString("vo_mode", "1");
    Prefs::SetInt("vo_mode", 2);
    // The old string is gone and not hidden behind the int: a key holds one value of one type.
    EXPECT_EQ(Prefs::GetString("vo_mode", "def"), "def");
    EXPECT_EQ(Prefs::GetInt("vo_mode"), 2);
    Prefs::SetInt("vo_mode", 1);
    EXPECT_EQ(Prefs::GetInt("vo_mode"), 1);
    // Three writes, still one entry.
    ASSERT_EQ(Prefs::Keys().size(), 1u);
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAll) {
    Prefs::SetString("lang", "eng");
    Prefs::SetString("card_type", "edu");
    Prefs::SetInt("cv", 4);
    EXPECT_TRUE(Prefs::DeleteKey("card_type"));
    EXPECT_FALSE(Prefs::HasKey("card_type"));
    EXPECT_EQ(Prefs::GetString("lang"), "eng");
    // Deleting a missing key succeeds: true means that the key is not there afterwards, not that
    // something was removed.
    EXPECT_TRUE(Prefs::DeleteKey("never-there"));
    EXPECT_TRUE(Prefs::DeleteAll());
    EXPECT_FALSE(Prefs::HasKey("lang"));
    EXPECT_EQ(Prefs::GetInt("cv"), 0);
    EXPECT_TRUE(Prefs::Keys().empty());
    // Reopening shows that the deletion reached the file.
    Prefs::Open(file);
    EXPECT_TRUE(Prefs::Keys().empty());
}

TEST_F(PrefsTest, KeysListsTypesAndTextSorted) {
    // Stored with muteBGM first, so the order expected below (lang, muteBGM, ratio, third) comes
    // from sorting by key and not from the order of writing.
    Prefs::SetInt("muteBGM", 1);
    Prefs::SetString("lang", "jpn");
    Prefs::SetFloat("ratio", 0.25f);
    Prefs::SetFloat("third", 1.f / 3.f);
    auto keys = Prefs::Keys();
    // Stops here on a wrong count, since the lines below index the list.
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].key, "lang");
    EXPECT_EQ(keys[0].type, PrefType::String);
    EXPECT_EQ(keys[0].value, "jpn");
    EXPECT_EQ(keys[1].key, "muteBGM");
    EXPECT_EQ(keys[1].type, PrefType::Int);
    EXPECT_EQ(keys[1].value, "1");
    EXPECT_EQ(keys[2].key, "ratio");
    EXPECT_EQ(keys[2].type, PrefType::Float);
    EXPECT_EQ(keys[2].value, "0.25");
    // The shortest text that reads back as the same float.
    EXPECT_EQ(std::stof(keys[3].value), 1.f / 3.f);
    // Eight digits are enough to read back as this float; printing it as a double would show more.
    EXPECT_EQ(keys[3].value, "0.33333334");
}

// --- bad store files ---------------------------------------------------------------------

void MakeStoreWithKeys(const fs::path& path, int count) {
    auto store = PrefsStore::Open(path);
    for (int i = 0; i < count; ++i) store->SetString("key" + std::to_string(i), std::string(100, 'v'));
}

void Overwrite(const fs::path& path, std::size_t offset, const std::string& bytes) {
    // Opening for both reading and writing keeps the existing contents; writing alone would empty
    // the file. The file must already exist.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(PrefsBadFile, IsSetAsideWithOneErrorAndAFreshStoreIsUsed) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> spoil;
    } cases[] = {
        {"text file", [](const fs::path& p) { WriteText(p, std::string(5000, '#') + " not a database"); }},
        {"header overwritten",
         [](const fs::path& p) {
             MakeStoreWithKeys(p, 50);
             // An SQLite file starts with a header of 100 bytes; without it the file is not
             // recognised as a database.
             Overwrite(p, 0, std::string(100, '\x55'));
         }},
        {"table page overwritten",
         [](const fs::path& p) {
             MakeStoreWithKeys(p, 50);
             // The header stays valid, so the damage shows only when the page at offset 4096 is
             // read.
             Overwrite(p, 4096, std::string(4096, '\x55'));
         }},
        {"another program's database",
         [](const fs::path& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             // A sound database with a table of the same name but other columns, so an integrity
             // check alone would not reject it.
             sqlite3_exec(db, "CREATE TABLE prefs(id INTEGER, data BLOB); INSERT INTO prefs VALUES (1, x'00')", nullptr,
                          nullptr, nullptr);
             sqlite3_close(db);
         }},
        {"a folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }},
        {"a schema format this SQLite cannot read",
         [](const fs::path& p) {
             MakeStoreWithKeys(p, 5);
             // The length of 4 is needed because the bytes start with NULs. They form a big-endian
             // 9.
             Overwrite(p, 44, std::string("\0\0\0\x09", 4));  // the schema format number, 1 to 4
         }},
        {"one key twice, rows out of order",
         [](const fs::path& p) {
             MakeStoreWithKeys(p, 50);
             std::string bytes = ReadText(p);
             // Turns every "key39" into "key19" by changing one byte. Lengths stay the same, so
             // the pages remain well formed, but key19 now exists twice and one of the two is out
             // of order. The loop ends because a changed text no longer matches.
             for (auto at = bytes.find("key39"); at != std::string::npos; at = bytes.find("key39", at)) bytes[at + 3] = '1';
             WriteText(p, bytes);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const fs::path file = tmp / "prefs.sqlite";
        c.spoil(file);
        // Both facts are taken before opening, which moves the old file away. A folder has no
        // bytes to compare, so what lies inside it is checked instead.
        const bool wasFolder = fs::is_directory(file);
        const std::string before = wasFolder ? "" : ReadText(file);

        // Starts after the file is spoiled, so messages from preparing it are not counted.
        ScopedLogCapture log;
        Prefs::Open(file);
        auto errors = log->Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("kept as " + file.string() + ".corrupt"), std::string::npos) << errors[0];
        // The error is the sole line at any level.
        EXPECT_EQ(log->Lines().size(), 1u);

        // The old file is kept as it was; the store works and is a real file again.
        if (wasFolder)
            EXPECT_TRUE(fs::is_directory(tmp / "prefs.sqlite.corrupt/inside"));
        else
            EXPECT_TRUE(ReadText(tmp / "prefs.sqlite.corrupt") == before) << "the kept file was changed";
        // key1 was in several of the spoiled stores; finding it would mean that old contents were
        // carried over.
        EXPECT_FALSE(Prefs::HasKey("key1"));
        EXPECT_TRUE(Prefs::SetString("lang", "eng"));
        // The new store takes the original path, not the path of the kept copy.
        EXPECT_EQ(Prefs::Path(), file);
        Prefs::Close();
        // A second open after closing shows that the value is on disk and that the fresh file is
        // sound.
        EXPECT_EQ(PrefsStore::Open(file)->GetString("lang"), "eng");
    }
}

// The log beside a damaged file belongs to it: it is kept with it, untouched, and never replayed
// into the fresh store.
TEST(PrefsBadFile, ItsLogGoesAsideWithIt) {
    TempDir tmp;
    const fs::path file = tmp / "prefs.sqlite";
    const fs::path log = file.string() + "-wal";
    MakeStoreWithKeys(tmp / "live.sqlite", 300);
    {
        auto live = PrefsStore::Open(tmp / "live.sqlite");
        // The store must stay open until both files are copied: closing it would move this write
        // into the main file and remove the log.
        ASSERT_TRUE(live->SetString("key150", "newest"));
        // Copied while open: the last write is only in the log, the file's first page is not.
        fs::copy_file(tmp / "live.sqlite", file);
        fs::copy_file(tmp / "live.sqlite-wal", log);
    }
    // Damages the copy of the database and leaves the copied log intact, so the log alone still
    // holds a readable value.
    Overwrite(file, 0, std::string(100, '\x55'));
    const std::string logBytes = ReadText(log);
    ASSERT_FALSE(logBytes.empty());

    ScopedLogCapture capture;
    Prefs::Open(file);
    EXPECT_EQ(capture->Texts(LogLevel::Error).size(), 1u);
    // Empty means that neither the 300 old keys nor the newer key150 from the log came back.
    EXPECT_TRUE(Prefs::Keys().empty());
    EXPECT_TRUE(Prefs::SetString("lang", "eng"));
    Prefs::Close();
    // The kept log is named after the kept file, "prefs.sqlite.corrupt" plus "-wal", so the two
    // still belong together for SQLite.
    EXPECT_TRUE(ReadText(file.string() + ".corrupt-wal") == logBytes) << "the kept log was changed";
    auto reopened = PrefsStore::Open(file);
    // Just "lang": a log left under the old name could have been replayed into the new file at
    // this point.
    EXPECT_EQ(reopened->Keys().size(), 1u);
    EXPECT_EQ(reopened->GetString("lang"), "eng");
}

TEST(PrefsBadFile, EarlierCopiesAreNotOverwritten) {
    TempDir tmp;
    const fs::path file = tmp / "prefs.sqlite";
    // Takes the first backup name, so the file set aside next has to go to ".corrupt.1".
    WriteText(file.string() + ".corrupt", "first");
    WriteText(file, "second, not a database either, and long enough to be taken for one");
    ScopedLogCapture log;
    Prefs::Open(file);
    Prefs::Close();
    EXPECT_EQ(ReadText(file.string() + ".corrupt"), "first");
    EXPECT_EQ(ReadText(file.string() + ".corrupt.1").substr(0, 6), "second");
}

TEST(PrefsBadFile, NoUsableFileMeansMemoryAndAClearLine) {
    TempDir tmp;
    // A regular file stands where a folder is needed, so no store can be created below it and
    // nothing can be set aside to make room.
    WriteText(tmp / "blocker", "a file where the store's folder should be");
    ScopedLogCapture log;
    Prefs::Open(tmp / "blocker/prefs.sqlite");
    auto errors = log->Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("kept in memory"), std::string::npos) << errors[0];
    // An empty path tells callers that the values live in memory. Reads and writes still work, as
    // the next lines show.
    EXPECT_TRUE(Prefs::Path().empty());
    EXPECT_TRUE(Prefs::SetInt("cv", 3));
    EXPECT_EQ(Prefs::GetInt("cv"), 3);
    EXPECT_EQ(ReadText(tmp / "blocker"), "a file where the store's folder should be");
    Prefs::Close();
}

// --- where the default store lives -------------------------------------------------------

class PrefsDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The variables point into tmp, which keeps the default store away from the real settings
        // of whoever runs the test.
        env.Set("XDG_CONFIG_HOME", (tmp / "config").string()).Set("XDG_DATA_HOME", (tmp / "data").string());
        // No store may be open here, or the first access would use it and not open the default
        // one.
        Prefs::Close();
    }
    void TearDown() override { Prefs::Close(); }
    // Sets the data folder for later path lookups; nullopt leaves it to the XDG variables.
    void UseDataDir(std::optional<fs::path> dir) {
        FolderOptions options;
        options.dataDir = std::move(dir);
        Folders::Configure(options);
    }
    TempDir tmp;
    ScopedEnv env;
};

TEST_F(PrefsDefaultTest, OpensLazilyUnderTheConfigFolder) {
    UseDataDir(std::nullopt);
    // Nothing was opened before this call: the first access opens the default store and creates
    // the missing folders on the way.
    EXPECT_TRUE(Prefs::SetString("lang", "eng"));
    EXPECT_EQ(Prefs::Path(), tmp / "config/kestrel/prefs.sqlite");
    EXPECT_TRUE(fs::exists(tmp / "config/kestrel/prefs.sqlite"));
}

// Wiping the persistent data folder (as the one-time reset does) must not touch the store.
TEST_F(PrefsDefaultTest, StoreStaysOutsideTheDataFolderWhateverDataDirSays) {
    fs::create_directories(tmp / "config");
    // The link gives the config folder a second name, so comparing paths as text would not notice
    // that the data folder holds the store.
    fs::create_symlink(tmp / "config", tmp / "alias");
    // The store normally lives in config/kestrel. When the data folder is that folder or contains
    // it, the store moves beside the data folder, under its name plus ".prefs.sqlite":
    // config/kestrel becomes config/kestrel.prefs.sqlite.
    const struct {
        const char* name;
        std::optional<fs::path> dataDir;
        fs::path expected;
    } cases[] = {
        {"XDG data folder", std::nullopt, tmp / "config/kestrel/prefs.sqlite"},
        {"separate --data-dir", tmp / "run/data", tmp / "config/kestrel/prefs.sqlite"},
        {"--data-dir is the config folder", tmp / "config/kestrel", tmp / "config/kestrel.prefs.sqlite"},
        {"--data-dir links to the config folder", tmp / "alias", tmp / "alias.prefs.sqlite"},
        // Last: wiping this one wipes every folder the others use.
        {"--data-dir holding the config folder", tmp.Path(), tmp.Path().string() + ".prefs.sqlite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseDataDir(c.dataDir);
        const fs::path data = Folders::PersistentDataPath();
        EXPECT_EQ(Prefs::DefaultPath(), c.expected);
        EXPECT_FALSE(IsInsideFolder(Prefs::DefaultPath(), data));

        Prefs::OpenDefault();
        // Plays the one-time reset: the marker is written, the data folder is emptied, and the
        // marker must still be found. Otherwise the reset would run again on the next start.
        ASSERT_TRUE(Prefs::SetString("ResetDataPersistence _V1", "alreadyReset"));
        Prefs::Close();
        for (const auto& entry : fs::directory_iterator(data)) fs::remove_all(entry.path());
        Prefs::OpenDefault();
        EXPECT_EQ(Prefs::GetString("ResetDataPersistence _V1"), "alreadyReset");
        EXPECT_EQ(Prefs::Path(), c.expected);
        // The first two rows share one path, so a marker left behind would let the second pass
        // without its own write.
        Prefs::DeleteAll();
        Prefs::Close();
        std::error_code ec;
        // The last row's store lies beside tmp and would outlive it, so it is removed here. The
        // error code keeps a failed removal from throwing.
        if (c.expected.parent_path() != tmp / "config/kestrel") fs::remove(c.expected, ec);
    }
}

TEST_F(PrefsDefaultTest, DataDirAtTheRootLeavesNoPlaceAndKeepsMemory) {
    // The root contains every path, so there is no place outside the data folder for a store.
    UseDataDir(fs::path("/"));
    EXPECT_TRUE(Prefs::DefaultPath().empty());
    ScopedLogCapture log;
    Prefs::OpenDefault();
    // One error reports the fallback to memory, and values can still be set and read in this
    // process.
    EXPECT_EQ(log->Texts(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(Prefs::Path().empty());
    EXPECT_TRUE(Prefs::SetInt("cv", 2));
    EXPECT_EQ(Prefs::GetInt("cv"), 2);
}

}  // namespace
}  // namespace platform
