// The desktop gallery (album folders under the XDG pictures and videos folders, the storage
// permission, whole files only) and sharing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/capture/Gallery.h"
#include "platform/capture/Share.h"
#include "platform/device/Permissions.h"
#include "platform/folders/Settings.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

// Sets (or clears) an environment variable for the life of the object.
class EnvVar {
public:
    // The old value is copied into a string before the variable changes, because the pointer from
    // getenv may not survive setenv. Passing nullopt removes the variable.
    EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    // Puts back what the constructor found. Two objects for one name must therefore end in reverse
    // order, or the older value is lost.
    ~EnvVar() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Kept as a bare pointer and used again in the destructor, so the name must outlive the
    // object; the literals passed here do.
    const char* name_;
    // Empty means the variable was not set at all, which differs from being set to an empty
    // string.
    std::optional<std::string> old_;
};

// A file that cannot be opened reads as an empty string, so compare with non-empty text to prove
// that a file exists.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives every test a home, config, pictures and videos folder under one temporary root, so saving
// never touches the user's real folders. Environment changes outlast TearDown and are undone when
// the fixture's members are destroyed.
class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("kestrel-gallery-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left. Only `home` is
        // created; `config`, `pics` and `vids` stay absent, which several tests rely on.
        fs::remove_all(root);
        fs::create_directories(root / "home");
        home.emplace("HOME", (root / "home").string());
        config.emplace("XDG_CONFIG_HOME", (root / "config").string());
        pictures.emplace("XDG_PICTURES_DIR", (root / "pics").string());
        videos.emplace("XDG_VIDEOS_DIR", (root / "vids").string());
        // Permissions, saved files and shared files are process-wide state, so they are reset
        // before each test.
        Permissions::Reset();
        Gallery::ClearSavedFiles();
        Share::ClearShared();
    }
    void TearDown() override {
        Permissions::Reset();
        Settings::ClearOverrides();
        fs::remove_all(root);
    }

    // The error code makes a missing folder count as 0 instead of throwing. Folders are not
    // counted, so an empty album folder does not show here.
    std::size_t FilesUnder(const fs::path& p) const {
        std::size_t n = 0;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(p, ec); it != fs::recursive_directory_iterator(); ++it)
            if (it->is_regular_file()) ++n;
        return n;
    }

    fs::path root;
    // Optional so that SetUp can fill them once the root is known and a test can drop one early.
    std::optional<EnvVar> home, config, pictures, videos;
};

TEST_F(GalleryTest, FoldersComeFromTheEnvironmentThenUserDirsThenHome) {
    EXPECT_EQ(Gallery::PicturesFolder(), root / "pics");
    EXPECT_EQ(Gallery::VideosFolder(), root / "vids");

    // The fixture's objects must go first: reset restores the outside value, and the new objects
    // then save that and clear it. The other way round, reset would set the variable again.
    pictures.reset();
    videos.reset();
    EnvVar noPictures("XDG_PICTURES_DIR", std::nullopt), noVideos("XDG_VIDEOS_DIR", std::nullopt);
    EXPECT_EQ(Gallery::PicturesFolder(), root / "home" / "Pictures");
    EXPECT_EQ(Gallery::VideosFolder(), root / "home" / "Videos");

    fs::create_directories(root / "config");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next lookup. That lookup gives a new answer, so the earlier default was not remembered.
    std::ofstream(root / "config" / "user-dirs.dirs") << "# written by the desktop\n"
                                                        << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                        << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                                                        << "XDG_VIDEOS_DIR=\"/media/films\"\n";
    EXPECT_EQ(Gallery::PicturesFolder(), root / "home" / "Bilder");
    EXPECT_EQ(Gallery::VideosFolder(), fs::path("/media/films"));
    EXPECT_EQ(Gallery::AlbumFolder(GalleryMedia::Image, "Album"), root / "home" / "Bilder" / "Album");
}

// An empty path stands for a refused entry. `$HOME` counts when it is the whole value or a slash
// follows, so `$HOMEPICS` must not turn into the home folder with PICS attached.
TEST_F(GalleryTest, UserDirEntriesAreReadAsTheDesktopWritesThem) {
    const fs::path h = "/home/ana";
    struct Case {
        const char* value;
        fs::path expected;
    };
    const Case cases[] = {
        {"\"$HOME/Pictures\"", h / "Pictures"},
        {"\"$HOME/Mes images\"", h / "Mes images"},
        {"\"$HOME\"", h},
        {"\"/srv/photos\"", "/srv/photos"},
        {"$HOME/Pictures", {}},          // not quoted
        {"\"Pictures\"", {}},            // relative
        {"\"$HOME/../etc\"", {}},        // climbs out
        {"\"$HOMEPICS\"", {}},
        {"\"\"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Gallery::ParseUserDirValue(c.value, h), c.expected) << c.value;
}

TEST_F(GalleryTest, AnImageIsSavedIntoItsAlbumWhole) {
    const auto r = Gallery::SaveImage("png bytes", "DinoAlbum", "Shot.png");
    ASSERT_TRUE(r.saved()) << r.error;
    EXPECT_EQ(r.path, root / "pics" / "DinoAlbum" / "Shot.png");
    EXPECT_EQ(ReadAll(r.path), "png bytes");
    ASSERT_EQ(Gallery::savedFiles().size(), 1u);
    EXPECT_EQ(Gallery::savedFiles()[0], r.path);
    const auto again = Gallery::SaveImage("newer", "DinoAlbum", "Shot.png");
    ASSERT_TRUE(again.saved());
    EXPECT_EQ(ReadAll(r.path), "newer") << "the same name is overwritten";
    // One file after two saves: no numbered copy and no temporary file remains.
    EXPECT_EQ(FilesUnder(root / "pics"), 1u);
}

TEST_F(GalleryTest, AVideoIsCopiedIntoItsAlbum) {
    // The source lies outside the videos folder, so the count below covers what the save itself
    // wrote there.
    fs::create_directories(root / "cache");
    std::ofstream(root / "cache" / "rec.mp4") << "mp4 bytes";
    const auto r = Gallery::SaveVideo(root / "cache" / "rec.mp4", "DinoAlbum", "Rec.mp4");
    ASSERT_TRUE(r.saved()) << r.error;
    EXPECT_EQ(r.path, root / "vids" / "DinoAlbum" / "Rec.mp4");
    EXPECT_EQ(ReadAll(r.path), "mp4 bytes");
    EXPECT_EQ(FilesUnder(root / "vids"), 1u) << "no temporary file left";

    // A missing source is named in the error, and no empty target file is left behind.
    const auto missing = Gallery::SaveVideo(root / "cache" / "none.mp4", "DinoAlbum", "Other.mp4");
    EXPECT_FALSE(missing.saved());
    EXPECT_NE(missing.error.find("none.mp4"), std::string::npos);
    EXPECT_FALSE(fs::exists(root / "vids" / "DinoAlbum" / "Other.mp4"));
}

TEST_F(GalleryTest, WithoutTheStoragePermissionNothingIsWritten) {
    // Both kinds of refusal must look the same to the caller: Denied, with an empty error. The
    // second pass also needs the first to have created nothing.
    for (PermissionAnswer answer : {PermissionAnswer::Deny, PermissionAnswer::NeverAsk}) {
        Permissions::SetAnswer(Permissions::kWriteExternalStorage, answer);
        EXPECT_EQ(Gallery::WritePermission(), GalleryAnswer::Denied);
        const auto r = Gallery::SaveImage("png", "DinoAlbum", "Shot.png");
        EXPECT_EQ(r.answer, GalleryAnswer::Denied);
        EXPECT_TRUE(r.error.empty()) << "a refusal, not a failure";
        EXPECT_FALSE(fs::exists(root / "pics")) << "not even the album folder";
    }
    // Refusing write access leaves read access granted.
    EXPECT_EQ(Gallery::ReadPermission(), GalleryAnswer::Granted);
    EXPECT_TRUE(Gallery::savedFiles().empty());
}

TEST_F(GalleryTest, BadNamesAndUnwritableAlbumsFailWithAReasonAndWriteNothing) {
    fs::create_directories(root / "pics");
    // A plain file under the album's name makes creating the folder fail, which tests the disk
    // error apart from the name checks.
    std::ofstream(root / "pics" / "Blocked") << "a file where the album should be";
    struct Case {
        const char* album;
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"../outside", "Shot.png", "not a plain"},
        {"Album", "../../Shot.png", "not a plain"},
        {"Album", "sub/Shot.png", "not a plain"},
        {"", "Shot.png", "not a plain"},
        {"Album", ".hidden", "not a plain"},
        {"Blocked", "Shot.png", "cannot make the album folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.album) + " / " + c.file);
        const auto r = Gallery::SaveImage("png", c.album, c.file);
        EXPECT_FALSE(r.saved());
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    }
    // Counting from the root also catches escapes: `../outside` from `pics` would land in
    // `root/outside`, and `../../Shot.png` from an album in `root/Shot.png`.
    EXPECT_EQ(FilesUnder(root), 1u) << "only the blocking file";
    EXPECT_TRUE(Gallery::savedFiles().empty());
}

TEST_F(GalleryTest, SharingIsRecordedAndOpensNothingUnlessAsked) {
    const fs::path file = root / "shot.png";
    std::ofstream(file) << "png";
    ShareRequest req{file.string(), "text", "subject", "image/png", "Share?"};
    EXPECT_TRUE(Share::ShareFile(req));
    ASSERT_EQ(Share::shared().size(), 1u);
    EXPECT_EQ(Share::shared()[0].file, file.string());
    EXPECT_EQ(Share::shared()[0].title, "Share?");

    // Refused are an empty path, a missing file and a relative path, the last even though a file
    // of that name exists in the test folder. None of them adds to the shared list.
    for (const std::string& bad : {std::string(), (root / "missing.png").string(), std::string("shot.png")}) {
        ShareRequest r = req;
        r.file = bad;
        EXPECT_FALSE(Share::ShareFile(r)) << bad;
    }
    EXPECT_EQ(Share::shared().size(), 1u);
}

}  // namespace
