#pragma once
// A frame-by-frame fade of an image's alpha, for routines (splash logos, blinking images).
//
//   co_await platform::FadeImageAlpha(image, 0, 0.8f);                        // keeps its colour
//   co_await platform::FadeImageAlpha(image, 1, 0.8f, platform::Color::black); // painted black
#include <optional>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/math/Color.h"

namespace platform {

class Image;

// Each frame adds the frame time to the elapsed time and sets the alpha to the linear
// interpolation from the start alpha to `target` at elapsed / `duration` (clamped), then waits a
// frame; it ends as soon as the alpha is within 0.005 of the target (for 0 and 1: at 0.005 or
// less, at 0.995 or more). With `paint` the image takes that colour's red, green and blue;
// without, it keeps its own. Ends at once when the image is gone.
Routine FadeImageAlpha(Ref<Image> image, float target, float duration, std::optional<Color> paint = std::nullopt);

}  // namespace platform
