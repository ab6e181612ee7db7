#pragma once
// The background layer of a camera: a picture (the device camera's image, updated every frame)
// drawn over the whole view right after the camera clears, behind everything the camera shows.
// The AR view puts one on its camera.
#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace platform {

template <class T> class TypeInfo;
class Texture;
class Texture2D;

enum class BackgroundFit { Fill = 0, Fit = 1, Stretch = 2 };
enum class PixelLayout { Rgb24 = 0, Bgr24 = 1, Rgba32 = 2, Gray8 = 3 };

class CameraBackground : public Component {
public:
    static void Describe(TypeInfo<CameraBackground>& t);

    // What is shown; null shows nothing (the camera's clear colour stays).
    std::shared_ptr<Texture> texture;
    Color color = Color::white;
    // Fill covers the view and cuts the picture's overflow; Fit shows all of it with bars;
    // Stretch ignores the aspect.
    BackgroundFit fit = BackgroundFit::Fill;
    // Mirrored left to right (a front camera).
    bool mirror = false;

    // Copies a frame into the layer's own texture (made or resized as needed) and shows it.
    // `pixels` rows run top to bottom, `stride` bytes apart (0: tightly packed). False, and
    // nothing changed, when the sizes do not add up.
    bool SetFrame(const std::uint8_t* pixels, int width, int height, int stride, PixelLayout layout);
    // The texture SetFrame fills (null before the first frame).
    const std::shared_ptr<Texture2D>& frameTexture() const { return frame_; }

private:
    std::shared_ptr<Texture2D> frame_;
};

}  // namespace platform
