#pragma once
// The screen (window or headless surface): size in pixels, density and orientation.
// Screen points have their origin at the bottom left, y up, in pixels.
namespace platform {

enum class ScreenOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5 };

class Screen {
public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;
    static constexpr float kDefaultDpi = 96.f;

    static int width();
    static int height();
    static float dpi();
    static bool fullScreen();
    static ScreenOrientation orientation();
    static void SetOrientation(ScreenOrientation orientation);
    // Sizes below 1 pixel are raised to 1. The orientation follows the shape unless it was set.
    static void SetResolution(int width, int height, bool fullScreen = false);
    static void SetDpi(float dpi);
    // Back to the headless defaults: 1280 x 720, 96 dpi, landscape (tests).
    static void Reset();
};

}  // namespace platform
