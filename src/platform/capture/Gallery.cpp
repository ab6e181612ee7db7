/*
 * Saves pictures and videos into album folders below the user's picture and video directories. A
 * save checks the write permission, then the input, then has PrepareAlbum check the names and make
 * the folder, and writes last. The target appears under its final name once its content is
 * complete, and its path then joins a process-wide list of saved files. Failures come back in the
 * result's answer and error text.
 */
#include "platform/capture/Gallery.h"

#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/device/Permissions.h"
#include "platform/folders/FileUtil.h"
#include "platform/folders/Folders.h"

namespace platform {
namespace {

std::vector<std::filesystem::path>& Saved() {
    static std::vector<std::filesystem::path> saved;
    return saved;
}

// The folder of one XDG user directory ("PICTURES", "VIDEOS"); empty when it needs the home
// folder and there is none.
std::filesystem::path UserDir(const std::string& which, const char* fallback) {
    const std::string key = "XDG_" + which + "_DIR";
    // An environment value counts only when it is absolute; otherwise the user-dirs file is tried,
    // then the fallback name under the home folder.
    if (const char* env = std::getenv(key.c_str()); env && *env == '/') return env;
    const auto home = Folders::HomeDir();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::filesystem::path configHome =
        config && *config == '/' ? std::filesystem::path(config) : home ? *home / ".config" : std::filesystem::path();
    if (!configHome.empty()) {
        std::ifstream in(configHome / "user-dirs.dirs");
        std::string line;
        while (std::getline(in, line)) {
            // The equals sign is part of the match and must follow the key at the start of the
            // line, so comments and indented lines are passed over.
            if (line.rfind(key + "=", 0) != 0) continue;
            std::filesystem::path p =
                Gallery::ParseUserDirValue(std::string_view(line).substr(key.size() + 1), home.value_or(""));
            // Without a home folder, "$HOME/Pictures" parses to the relative "Pictures" and is
            // refused here, and the search goes on to later lines.
            if (!p.empty() && p.is_absolute()) return p;
        }
    }
    return home ? *home / fallback : std::filesystem::path();
}

// A plain name is a single path component, so it cannot lead out of the folder it is joined to.
// Barring a leading dot also rules out "." and "..", and keeps names apart from the hidden part
// file SaveVideo uses.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
           IsSafeRelativePath(name);
}

std::optional<std::filesystem::path> PrepareAlbum(GalleryMedia media, std::string_view album,
                                                  std::string_view fileName, GallerySaveResult& r) {
    if (!IsPlainName(album) || !IsPlainName(fileName)) {
        r.error = "\"" + std::string(album) + "/" + std::string(fileName) + "\" is not a plain album and file name";
        return std::nullopt;
    }
    const std::filesystem::path folder = Gallery::AlbumFolder(media, album);
    // The album name has passed its check above, so an empty folder here means that no root folder
    // was found.
    if (folder.empty()) {
        std::string why;
        // Called again just for the reason, which goes into the message.
        Folders::HomeDir(&why);
        r.error = std::string("no ") + (media == GalleryMedia::Image ? "pictures" : "videos") + " folder: " + why;
        return std::nullopt;
    }
    // An album folder that already exists is no error.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        r.error = "cannot make the album folder " + folder.string() + ": " + ec.message();
        return std::nullopt;
    }
    return folder / std::string(fileName);
}

GalleryAnswer AnswerOf(const char* permission) {
    return Permissions::IsPermitted(permission) ? GalleryAnswer::Granted : GalleryAnswer::Denied;
}

}  // namespace

// Accepts a quoted value that is $HOME, starts with $HOME/ or is an absolute path; anything else
// gives an empty path. With home /home/u, "$HOME/Bilder" in quotes becomes /home/u/Bilder.
std::filesystem::path Gallery::ParseUserDirValue(std::string_view value, const std::filesystem::path& home) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
    // The size check above keeps a lone quote from counting as both the opening and the closing
    // one.
    value = value.substr(1, value.size() - 2);
    if (value.find('"') != std::string_view::npos || value.find("..") != std::string_view::npos) return {};
    if (value == "$HOME") return home;
    if (value.rfind("$HOME/", 0) == 0) return home / std::string(value.substr(6));
    if (!value.empty() && value.front() == '/') return std::string(value);
    return {};
}

std::filesystem::path Gallery::PicturesFolder() { return UserDir("PICTURES", "Pictures"); }
std::filesystem::path Gallery::VideosFolder() { return UserDir("VIDEOS", "Videos"); }

std::filesystem::path Gallery::AlbumFolder(GalleryMedia media, std::string_view album) {
    // Checked here as well as in PrepareAlbum because callers can reach this method directly.
    if (!IsPlainName(album)) return {};
    const std::filesystem::path root = media == GalleryMedia::Image ? PicturesFolder() : VideosFolder();
    return root.empty() ? root : root / std::string(album);
}

GalleryAnswer Gallery::ReadPermission() { return AnswerOf(Permissions::kReadExternalStorage); }
GalleryAnswer Gallery::WritePermission() { return AnswerOf(Permissions::kWriteExternalStorage); }

GallerySaveResult Gallery::SaveImage(std::string_view bytes, std::string_view album, std::string_view fileName) {
    GallerySaveResult r;
    r.answer = WritePermission();
    if (r.answer != GalleryAnswer::Granted) return r;
    // From here on the answer stays Denied until the file is in place, so each early return
    // reports a failure. An error text tells these apart from a missing permission, which returned
    // above without one.
    r.answer = GalleryAnswer::Denied;
    if (bytes.empty()) {
        r.error = "no picture to save";
        return r;
    }
    const auto target = PrepareAlbum(GalleryMedia::Image, album, fileName, r);
    if (!target) return r;
    std::string why;
    if (!WriteFileAtomic(*target, bytes, &why)) {
        r.error = "cannot write " + target->string() + ": " + why;
        return r;
    }
    r.answer = GalleryAnswer::Granted;
    r.path = *target;
    // Recorded after the write succeeded; saving to the same path twice lists it twice.
    Saved().push_back(*target);
    return r;
}

GallerySaveResult Gallery::SaveVideo(const std::filesystem::path& source, std::string_view album,
                                     std::string_view fileName) {
    GallerySaveResult r;
    r.answer = WritePermission();
    if (r.answer != GalleryAnswer::Granted) return r;
    r.answer = GalleryAnswer::Denied;
    std::error_code ec;
    // The error_code overload makes an unreadable path count as no file instead of throwing.
    if (source.empty() || !std::filesystem::is_regular_file(source, ec)) {
        r.error = "no video file at \"" + source.string() + "\"";
        return r;
    }
    const auto target = PrepareAlbum(GalleryMedia::Video, album, fileName, r);
    if (!target) return r;
    // For clip.mp4 this is .clip.mp4.part, in the album folder itself so that the rename stays
    // within one directory. A part file left from an earlier run is overwritten.
    const std::filesystem::path part = target->parent_path() / ("." + target->filename().string() + ".part");
    std::filesystem::copy_file(source, part, std::filesystem::copy_options::overwrite_existing, ec);
    // Runs only after a full copy, so a failed copy leaves an existing target as it was.
    if (!ec) std::filesystem::rename(part, *target, ec);
    if (ec) {
        // A separate code for the clean-up, since ec still holds the reason reported below.
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        r.error = "cannot write " + target->string() + ": " + ec.message();
        return r;
    }
    r.answer = GalleryAnswer::Granted;
    r.path = *target;
    Saved().push_back(*target);
    return r;
}

// Refers to the live list, so later saves and ClearSavedFiles show through it.
const std::vector<std::filesystem::path>& Gallery::savedFiles() { return Saved(); }
// Forgets the paths; the files stay on disk.
void Gallery::ClearSavedFiles() { Saved().clear(); }

}  // namespace platform
