#pragma once
// Procedural card art: picture-rich printable card faces and cluttered desk pictures.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace kestrel::cards {

// Body plan of the silhouette drawn on a card.
enum class BodyKind { Theropod, Sauropod, Ceratopsian, Stegosaur, Ankylosaur, Ornithopod, Pterosaur, Edu };

struct CardDesign {
    std::string id;     // file name without extension, lower case
    std::string title;  // printed name
    int number = 0;     // printed number, 1-based
    int total = 0;      // size of the set the number counts in
    bool edu = false;   // educational card
    BodyKind body = BodyKind::Theropod;
    // The dinosaur drawn from its model (BGRA, CV_8UC4, cropped to what is drawn); empty: a
    // silhouette of the body plan instead.
    cv::Mat picture;
};

// 63 x 88 mm at 300 dpi.
inline constexpr int kCardWidthPx = 744;
inline constexpr int kCardHeightPx = 1039;
inline constexpr double kCardWidthMm = 63.0;
inline constexpr double kCardHeightMm = 88.0;

// The tool's own list, for when there is no content/dinosaurs.json: 20 main-series dinosaurs and
// 4 educational cards.
std::vector<CardDesign> DefaultCards();

// Cards from a dinosaur list (JSON array of objects, or {"dinosaurs": [...]}, each with "id",
// optional "name" and "class" (the body plan drawn), and "tag"/"tags" containing "edu" for the
// educational set). Empty with `error` set on bad input.
std::vector<CardDesign> LoadCardList(const std::filesystem::path& file, std::string* error);

// An extra card for large-database tests: distinct art from `index`, id "extra_NNNN".
CardDesign ExtraCard(int index);

// The card face (BGR), deterministic from the design.
cv::Mat DrawCard(const CardDesign& design, cv::Size size = {kCardWidthPx, kCardHeightPx});

// A cluttered picture without any card in it (BGR), deterministic from the seed.
cv::Mat DrawBackground(std::uint32_t seed, cv::Size size);

// A4 pages at 300 dpi with up to 9 cards each at their physical size, with cut marks.
struct SheetLayout {
    static constexpr int kPageWidthPx = 2480;
    static constexpr int kPageHeightPx = 3508;
    static constexpr int kColumns = 3;
    static constexpr int kRows = 3;
    // Top-left corner of card slot `slot` (0..8) in page pixels.
    static cv::Point SlotOrigin(int slot);
};
cv::Mat DrawSheet(const std::vector<cv::Mat>& cards);

// A PDF of A4 pages, each placing the given PNG files (8-bit RGB, not interlaced) at their
// physical card size in the sheet layout. The PNG data is embedded as is. False with `error` set.
bool WriteSheetPdf(const std::filesystem::path& out, const std::vector<std::vector<std::filesystem::path>>& pages,
                   std::string* error);

}  // namespace kestrel::cards
