// kestrel_cards: writes the card pictures, the printable sheets and the synthetic camera's desk
// pictures.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "CardArt.h"
#include "ModelPicture.h"

namespace fs = std::filesystem;
using namespace kestrel::cards;

namespace {

// Parses the options, then runs one of two jobs. With --extra it writes only that many numbered
// cards and stops. Otherwise it settles the list of designs, may give each one a picture of its
// model, draws each face, and then writes targets.json, the desk pictures and the sheets. The
// later steps reuse what the face loop collected, both the images in memory and the paths of the
// files on disk, so that loop has to come before the sheets. A failed write of a picture ends the
// run with 1, a bad command line with 2.
constexpr const char* kUsage =
    "usage: kestrel_cards [--out DIR] [--list dinosaurs.json] [--models DIR] [--no-models] [--backgrounds N]\n"
    "                     [--extra N] [--no-sheet]\n"
    "  --out DIR          where to write (default: the source tree's content/cards)\n"
    "  --list FILE        the dinosaur list (default: content/dinosaurs.json when present, else the built-in list)\n"
    "  --models DIR       the dinosaurs' models, drawn on their cards (default: content/Resources/Models)\n"
    "  --no-models        silhouettes of the body plans instead of the models\n"
    "  --backgrounds N    desk pictures for the synthetic camera in DIR/backgrounds (default 4)\n"
    "  --extra N          N extra cards in DIR/extra instead of the set (large-database tests)\n"
    "  --no-sheet         skip the printable sheets (DIR/print)\n";

// Level 9 is the strongest PNG compression: slower to write, with the pixels unchanged. The
// message is printed here, so callers only have to return 1.
bool WritePng(const fs::path& path, const cv::Mat& img) {
    std::vector<int> params = {cv::IMWRITE_PNG_COMPRESSION, 9};
    if (!cv::imwrite(path.string(), img, params)) {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out = fs::path(KESTREL_SOURCE_CONTENT_DIR) / "cards";
    fs::path list;
    fs::path models = fs::path(KESTREL_SOURCE_CONTENT_DIR) / "Resources" / "Models";
    int backgrounds = 4, extra = 0;
    bool sheet = true, useModels = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the current option and moves the loop's own i past it, so the
        // loop does not read the value as an option. When nothing follows, it ends the program
        // with 2 and does not return to the chain below.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n%s", a.c_str(), kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--out") out = value();
        else if (a == "--list") list = value();
        else if (a == "--backgrounds") backgrounds = std::stoi(value());
        else if (a == "--extra") extra = std::stoi(value());
        else if (a == "--no-sheet") sheet = false;
        else if (a == "--models") models = value();
        else if (a == "--no-models") useModels = false;
        else if (a == "--help" || a == "-h") { std::fputs(kUsage, stdout); return 0; }
        else { std::fprintf(stderr, "unknown option %s\n%s", a.c_str(), kUsage); return 2; }
    }
    // With an error code, create_directories reports failure through ec instead of throwing, and a
    // directory that already exists is no error. ec is not read; a directory that could not be
    // made shows up when the first picture in it fails to write.
    std::error_code ec;
    fs::create_directories(out, ec);

    // This mode returns before the normal set, so targets.json, desk pictures and sheets are not
    // written and the options for them have no effect. Zero or a negative count goes on to the
    // normal set.
    if (extra > 0) {
        fs::create_directories(out / "extra", ec);
        for (int i = 0; i < extra; ++i) {
            CardDesign design = ExtraCard(i);
            if (!WritePng(out / "extra" / (design.id + ".png"), DrawCard(design, {372, 520}))) return 1;
        }
        std::printf("%d extra cards in %s\n", extra, (out / "extra").string().c_str());
        return 0;
    }

    std::vector<CardDesign> designs = DefaultCards();
    // A file named with --list wins; dinosaurs.json is looked for only when none was named, and
    // the built-in designs stay only when neither applies.
    if (list.empty() && fs::exists(fs::path(KESTREL_SOURCE_CONTENT_DIR) / "dinosaurs.json"))
        list = fs::path(KESTREL_SOURCE_CONTENT_DIR) / "dinosaurs.json";
    if (!list.empty()) {
        std::string error;
        designs = LoadCardList(list, &error);
        // An empty result stops the run, so a list that cannot be used is not quietly replaced by
        // the built-in cards.
        if (designs.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }

    if (useModels) {
        // Lives only for this block, so the engine is gone before the first card is drawn; the
        // designs carry the pictures onward.
        ModelPictures pictures;
        std::string error;
        if (!pictures.Start({1200, 1200}, &error)) {
            std::fprintf(stderr, "cannot draw the models (%s); --no-models draws silhouettes\n", error.c_str());
            return 1;
        }
        for (auto& design : designs) {
            const fs::path file = models / (design.id + ".glb");
            // A missing model is tolerated and leaves design.picture as it was, while a model that
            // exists but gives no picture ends the run.
            if (!fs::exists(file)) {
                std::fprintf(stderr, "no model %s: %s gets a silhouette\n", file.string().c_str(), design.id.c_str());
                continue;
            }
            design.picture = pictures.Render(file, &error);
            if (design.picture.empty()) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
        }
    }

    // Both run parallel to designs: entry i of each belongs to design i. The sheets rely on this
    // to cut the same range from both.
    std::vector<fs::path> written;
    std::vector<cv::Mat> faces;
    for (const auto& design : designs) {
        cv::Mat face = DrawCard(design);
        fs::path file = out / (design.id + ".png");
        if (!WritePng(file, face)) return 1;
        written.push_back(file);
        faces.push_back(face);
    }
    // Physical size per target, read by the tracker.
    {
        std::ofstream t(out / "targets.json");
        t << "{\n  \"width_mm\": " << kCardWidthMm << ",\n  \"height_mm\": " << kCardHeightMm << ",\n  \"targets\": {";
        // The comma goes before each entry except the first, so the list ends without a trailing
        // one, which JSON does not allow.
        for (std::size_t i = 0; i < designs.size(); ++i)
            t << (i ? "," : "") << "\n    \"" << designs[i].id << "\": {\"width_mm\": " << kCardWidthMm << "}";
        t << "\n  }\n}\n";
    }
    std::printf("%zu cards in %s\n", designs.size(), out.string().c_str());

    if (backgrounds > 0) {
        fs::create_directories(out / "backgrounds", ec);
        for (int i = 0; i < backgrounds; ++i) {
            char name[32];
            // The number in the file name is also the one handed to DrawBackground, so desk_03.jpg
            // is the picture for 3.
            std::snprintf(name, sizeof name, "desk_%02d.jpg", i + 1);
            std::vector<int> params = {cv::IMWRITE_JPEG_QUALITY, 85};
            if (!cv::imwrite((out / "backgrounds" / name).string(), DrawBackground(std::uint32_t(i + 1), {800, 600}), params)) {
                std::fprintf(stderr, "cannot write %s\n", name);
                return 1;
            }
        }
        std::printf("%d desk pictures in %s\n", backgrounds, (out / "backgrounds").string().c_str());
    }

    if (sheet) {
        fs::path print = out / "print";
        fs::create_directories(print, ec);
        std::vector<std::vector<fs::path>> pages;
        // Nine cards to a sheet, with the last sheet taking the rest: 20 cards give the ranges
        // 0-9, 9-18 and 18-20, the end not included.
        for (std::size_t first = 0; first < written.size(); first += 9) {
            std::size_t last = std::min(written.size(), first + 9);
            pages.emplace_back(written.begin() + long(first), written.begin() + long(last));
            std::vector<cv::Mat> pageFaces(faces.begin() + long(first), faces.begin() + long(last));
            char name[32];
            // The page was added just above, so the size is already its number counted from 1.
            std::snprintf(name, sizeof name, "sheet_%d.png", int(pages.size()));
            if (!WritePng(print / name, DrawSheet(pageFaces))) return 1;
        }
        std::string error;
        // The PDF is built from the paths of the card files, not from the faces in memory, so
        // those files must already be on disk.
        if (!WriteSheetPdf(print / "cards.pdf", pages, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::printf("%zu A4 sheets (PNG and PDF) in %s\n", pages.size(), print.string().c_str());
    }
    return 0;
}
