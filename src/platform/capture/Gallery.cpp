#include "platform/capture/Gallery.h"

#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/device/Permissions.h"
#include "platform/folders/FileUtil.h"

namespace platform {
namespace {

std::vector<std::filesystem::path>& Saved() {
    static std::vector<std::filesystem::path> saved;
    return saved;
}

std::filesystem::path Home() {
    const char* home = std::getenv("HOME");
    return home && *home ? std::filesystem::path(home) : std::filesystem::path("/tmp");
}

std::filesystem::path ConfigHome() {
    const char* c = std::getenv("XDG_CONFIG_HOME");
    if (c && *c == '/') return c;
    return Home() / ".config";
}

// The folder of one XDG user directory ("PICTURES", "VIDEOS").
std::filesystem::path UserDir(const std::string& which, const char* fallback) {
    const std::string key = "XDG_" + which + "_DIR";
    if (const char* env = std::getenv(key.c_str()); env && *env == '/') return env;
    std::ifstream in(ConfigHome() / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + "=", 0) != 0) continue;
        std::filesystem::path p = Gallery::ParseUserDirValue(std::string_view(line).substr(key.size() + 1), Home());
        if (!p.empty()) return p;
    }
    return Home() / fallback;
}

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

std::filesystem::path Gallery::ParseUserDirValue(std::string_view value, const std::filesystem::path& home) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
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
    if (!IsPlainName(album)) return {};
    return (media == GalleryMedia::Image ? PicturesFolder() : VideosFolder()) / std::string(album);
}

GalleryAnswer Gallery::ReadPermission() { return AnswerOf(Permissions::kReadExternalStorage); }
GalleryAnswer Gallery::WritePermission() { return AnswerOf(Permissions::kWriteExternalStorage); }

GallerySaveResult Gallery::SaveImage(std::string_view bytes, std::string_view album, std::string_view fileName) {
    GallerySaveResult r;
    r.answer = WritePermission();
    if (r.answer != GalleryAnswer::Granted) return r;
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
    if (source.empty() || !std::filesystem::is_regular_file(source, ec)) {
        r.error = "no video file at \"" + source.string() + "\"";
        return r;
    }
    const auto target = PrepareAlbum(GalleryMedia::Video, album, fileName, r);
    if (!target) return r;
    const std::filesystem::path part = target->parent_path() / ("." + target->filename().string() + ".part");
    std::filesystem::copy_file(source, part, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec) std::filesystem::rename(part, *target, ec);
    if (ec) {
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

const std::vector<std::filesystem::path>& Gallery::savedFiles() { return Saved(); }
void Gallery::ClearSavedFiles() { Saved().clear(); }

}  // namespace platform
