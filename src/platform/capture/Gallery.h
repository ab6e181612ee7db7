#pragma once
// The gallery of a desktop: albums are folders under the pictures and videos folders.
//
//   auto r = platform::Gallery::SaveImage(png, "MyAlbum", "Shot.png");   // ~/Pictures/MyAlbum/Shot.png
//   if (!r.saved()) platform::Log::Error(r.error);
//
// The folders: $XDG_PICTURES_DIR / $XDG_VIDEOS_DIR when set, else the entries of
// $XDG_CONFIG_HOME/user-dirs.dirs (as desktop apps read them), else ~/Pictures and ~/Videos.
// Saving needs the storage-write permission (platform::Permissions); files are written under a
// temporary name and renamed, so an album never holds half a file.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How the gallery answers a save or a permission query. Only Granted means saved.
enum class GalleryAnswer { Denied = 0, Granted = 1, AskUser = 2 };
enum class GalleryMedia { Image, Video };

struct GallerySaveResult {
    GalleryAnswer answer = GalleryAnswer::Denied;
    std::filesystem::path path;  // the file written (when saved)
    std::string error;           // why not, when the permission was there but writing failed
    bool saved() const { return answer == GalleryAnswer::Granted; }
};

class Gallery {
public:
    static std::filesystem::path PicturesFolder();
    static std::filesystem::path VideosFolder();
    // The album's folder for the kind of file; empty for a bad album name.
    static std::filesystem::path AlbumFolder(GalleryMedia media, std::string_view album);

    // Writes the bytes as `fileName` into the album (made when missing). Album and file names
    // must be plain names (no folders, no leading dot).
    static GallerySaveResult SaveImage(std::string_view bytes, std::string_view album, std::string_view fileName);
    // Copies the existing file at `source` into the album under `fileName`.
    static GallerySaveResult SaveVideo(const std::filesystem::path& source, std::string_view album,
                                       std::string_view fileName);

    // The storage permissions as the gallery sees them.
    static GalleryAnswer ReadPermission();
    static GalleryAnswer WritePermission();

    // Every file saved in this run, oldest first (tests, the log).
    static const std::vector<std::filesystem::path>& savedFiles();
    static void ClearSavedFiles();

    // One user-dirs.dirs entry ("$HOME/Pictures", "/abs/path"); empty when it is not usable.
    static std::filesystem::path ParseUserDirValue(std::string_view value, const std::filesystem::path& home);
};

}  // namespace platform
