#pragma once
// The 990 cards the tracking benchmarks add to the ten of the content, drawn once and kept as
// grey pictures beside the benchmark's cache, so later runs read them instead of drawing them.
#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "CardArt.h"
#include "platform/tracking/ReferenceDatabase.h"

namespace bench_cards {

struct ExtraCard {
    std::string id;
    cv::Mat picture;
};

inline std::vector<ExtraCard> LoadExtraCards(const std::filesystem::path& cacheDir, int count = 990) {
    const std::filesystem::path extra = cacheDir / "extra";
    std::filesystem::create_directories(extra);
    std::vector<ExtraCard> cards;
    for (int i = 0; i < count; ++i) {
        auto design = kestrel::cards::ExtraCard(i);
        const std::filesystem::path file = extra / (design.id + ".png");
        cv::Mat card;
        if (std::filesystem::exists(file)) card = cv::imread(file.string(), cv::IMREAD_GRAYSCALE);
        if (card.empty()) {
            card = platform::ToGrey(kestrel::cards::DrawCard(design, {288, 400}));
            cv::imwrite(file.string(), card);
        }
        cards.push_back({design.id, card});
    }
    return cards;
}

}  // namespace bench_cards
