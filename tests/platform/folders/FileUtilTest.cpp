/*
 * Checks the file helpers: replacing a file in one step, reading with a size limit, and deciding
 * whether a name or path stays within a folder. The write tests look at the content, the mode and
 * the whole folder listing, so a forgotten temporary file counts as a failure. The path tests are
 * tables, where a row gives the input and the verdict. All files live in a TempDir made for the
 * test.
 */
#include "platform/folders/FileUtil.h"

#include <atomic>
#include <thread>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/folders/TestFolders.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// Sorted because directory_iterator gives no fixed order. Nothing is filtered, so leftovers show
// up in the comparison.
std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriteFileAtomic, ReplacesTheFileAndLeavesNothingElse) {
    TempDir tmp;
    const fs::path file = tmp / "langlist.json";
    ASSERT_TRUE(WriteFileAtomic(file, "first"));
    // The length is given because a plain literal would end at the nul: 6 + 1 + 8 = 15 bytes.
    ASSERT_TRUE(WriteFileAtomic(file, std::string("second\0with nul", 15)));
    EXPECT_EQ(ReadText(file), std::string("second\0with nul", 15));
    EXPECT_EQ(Listing(tmp.Path()), std::vector<std::string>{"langlist.json"});
}

TEST(WriteFileAtomic, FailureLeavesNoFileAndSaysWhy) {
    TempDir tmp;
    std::string error;
    // Parent folders are not created for the caller; the write fails and the message names the
    // path.
    EXPECT_FALSE(WriteFileAtomic(tmp / "missing/folder/file", "x", &error));
    EXPECT_NE(error.find("missing/folder"), std::string::npos) << error;

    // Renaming onto a folder fails after the bytes were written: the temporary must go too.
    fs::create_directories(tmp / "taken/inner");
    // Emptied so that the check below cannot pass on the message of the first failure.
    error.clear();
    EXPECT_FALSE(WriteFileAtomic(tmp / "taken", "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Listing(tmp.Path()), std::vector<std::string>{"taken"});
    EXPECT_TRUE(fs::is_directory(tmp / "taken/inner"));
}

// The mode holds from the moment the file exists, also when it replaces a file of another mode.
TEST(WriteFileAtomic, AccessDecidesTheMode) {
    TempDir tmp;
    // The umask belongs to the whole process and differs between machines. With 022, Shared is
    // expected as 0644 and OwnerOnly as 0600.
    const mode_t oldMask = ::umask(022);
    const struct {
        const char* name;
        FileAccess access;
        fs::perms expected;
    } cases[] = {
        {"shared", FileAccess::Shared, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                           fs::perms::others_read},
        {"owner only", FileAccess::OwnerOnly, fs::perms::owner_read | fs::perms::owner_write},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path fresh = tmp / (std::string(c.name) + ".new");
        ASSERT_TRUE(WriteFileAtomic(fresh, "token", nullptr, c.access));
        EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::all, c.expected);
        const fs::path replaced = tmp / (std::string(c.name) + ".old");
        WriteText(replaced, "old");
        // Starts from 0777, so a replacement that took over the old file's mode would fail in both
        // rows.
        fs::permissions(replaced, fs::perms::all);
        ASSERT_TRUE(WriteFileAtomic(replaced, "new", nullptr, c.access));
        EXPECT_EQ(fs::status(replaced).permissions() & fs::perms::all, c.expected);
        EXPECT_EQ(ReadText(replaced), "new");
    }
    ::umask(oldMask);
}

// A reader running alongside sees the old file or the new one, never a mix or a cut-off file.
TEST(WriteFileAtomic, ConcurrentReaderNeverSeesAPartialFile) {
    TempDir tmp;
    const fs::path file = tmp / "data.bin";
    // The two contents differ in letter and length, 1048576 against 1052673 bytes, so a mixed or
    // shortened read equals neither.
    const std::string a(1 << 20, 'a');
    const std::string b((1 << 20) + 4097, 'b');
    ASSERT_TRUE(WriteFileAtomic(file, a));
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // Starts with b because a is already in place, so each write really changes the content.
        // The result is not checked here; a failed write would leave the previous whole file.
        for (int i = 0; i < 40; ++i) WriteFileAtomic(file, i % 2 ? a : b);
        done = true;
    });
    int reads = 0, bad = 0;
    // At least ten reads are made even if the writer finishes first, so the test cannot pass
    // without having looked.
    while (!done || reads < 10) {
        std::string seen = ReadText(file);
        ++reads;
        if (seen != a && seen != b) ++bad;
    }
    writer.join();
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    EXPECT_EQ(Listing(tmp.Path()), std::vector<std::string>{"data.bin"});
}

TEST(ReadFile, ReadsWithinTheLimitOnly) {
    TempDir tmp;
    WriteText(tmp / "ten", "0123456789");
    WriteText(tmp / "empty", "");
    fs::create_directories(tmp / "dir");
    // The limit is inclusive: ten bytes pass with limit 10 and fail with 9, where nothing is
    // returned rather than the first nine. An empty file gives an empty string, which is distinct
    // from nullopt.
    const struct {
        fs::path path;
        std::size_t limit;
        std::optional<std::string> expected;
    } cases[] = {
        {tmp / "ten", 10, "0123456789"},
        {tmp / "ten", 9, std::nullopt},
        {tmp / "empty", 0, ""},
        {tmp / "missing", 100, std::nullopt},
        {tmp / "dir", 100, std::nullopt},
        {"/dev/zero", 100, std::nullopt},  // endless: refused, not read up to the limit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string() + " limit " + std::to_string(c.limit));
        std::string error;
        auto got = ReadFile(c.path, c.limit, &error);
        EXPECT_EQ(got, c.expected);
        // The error is set exactly when there is no result, so callers can rely on either one.
        EXPECT_EQ(error.empty(), c.expected.has_value()) << error;
    }
}

TEST(IsSafeRelativePath, Table) {
    // Names are judged part by part: "..a" and "..." are ordinary names, while a part that is
    // exactly "." or "..", or is empty, is refused. A part may have 255 bytes but not 256.
    // Backslashes and control characters are refused everywhere, and std::string lets the rows
    // carry a nul.
    const struct {
        std::string name;
        bool safe;
    } cases[] = {
        {"eng.json", true},
        {"dinlangs/eng.json", true},
        {"Lang/Flag/eng.png", true},
        {".hidden", true},
        {"..a", true},
        {"a..", true},
        {"a/...", true},
        {"\xe6\x97\xa5\xe6\x9c\xac.txt", true},
        {std::string(255, 'x'), true},
        {"", false},
        {"/etc/passwd", false},
        {"//server/share", false},
        {"..", false},
        {"../x", false},
        {"a/../b", false},
        {"a/..", false},
        {".", false},
        {"./a", false},
        {"a/./b", false},
        {"a//b", false},
        {"a/", false},
        {"a\\b", false},
        {"..\\..\\x", false},
        {"C:\\x", false},
        {std::string("a\0b", 3), false},
        {std::string("a/..\0/b", 7), false},
        {"a\nb", false},
        {"a\x7f", false},
        {std::string(256, 'x'), false},
        {"a/" + std::string(256, 'x'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.name + "\"");
        EXPECT_EQ(IsSafeRelativePath(c.name), c.safe);
        // SafeJoin() has to give the same verdict, returning nullopt where the check says no.
        EXPECT_EQ(SafeJoin("/base", c.name).has_value(), c.safe);
    }
    EXPECT_EQ(SafeJoin("/base", "a/b"), fs::path("/base/a/b"));
}

TEST(IsInsideFolder, SeesThroughDotsAndLinks) {
    TempDir tmp;
    fs::create_directories(tmp / "data/sub");
    fs::create_directories(tmp / "other");
    // alias is a second way into data, and data/escape leads out of it. Comparing path text alone
    // would get both wrong.
    fs::create_symlink(tmp / "data", tmp / "alias");
    fs::create_symlink(tmp / "other", tmp / "data/escape");
    // Both arguments are resolved before they are compared, so a link may stand on either side.
    // The path need not exist yet, which lets callers check a file before creating it, and a
    // folder counts as inside itself.
    const struct {
        fs::path path;
        fs::path folder;
        bool inside;
    } cases[] = {
        {tmp / "data", tmp / "data", true},
        {tmp / "data/", tmp / "data", true},
        {tmp / "data/sub/x", tmp / "data", true},
        {tmp / "data/not-yet/there", tmp / "data", true},
        {tmp / "data/../other", tmp / "data", false},
        {tmp / "database", tmp / "data", false},  // a shared prefix is not containment
        {tmp / "alias/sub", tmp / "data", true},
        {tmp / "data/sub", tmp / "alias", true},
        {tmp / "data/escape/x", tmp / "data", false},
        {tmp / "other", "/", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string() + " in " + c.folder.string());
        EXPECT_EQ(IsInsideFolder(c.path, c.folder), c.inside);
    }
}

}  // namespace
}  // namespace platform
