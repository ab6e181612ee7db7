#pragma once
// Pictures of the dinosaur models for the cards: each model drawn headless through the engine's
// renderer in its rest pose, from the front right and a little above, lit from the upper left,
// with a see-through background.
#include <filesystem>
#include <memory>
#include <string>

#include <opencv2/core.hpp>

namespace kestrel::cards {

class ModelPictures {
public:
    ModelPictures();
    ~ModelPictures();
    ModelPictures(const ModelPictures&) = delete;
    ModelPictures& operator=(const ModelPictures&) = delete;

    // A headless engine drawing `size` pictures; false with `error` when no EGL device opens.
    bool Start(cv::Size size, std::string* error);
    // The model as BGRA (CV_8UC4, alpha 0 where nothing is drawn), cropped to what is drawn.
    // Empty with `error` for a file that does not load or draws nothing.
    cv::Mat Render(const std::filesystem::path& model, std::string* error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kestrel::cards
