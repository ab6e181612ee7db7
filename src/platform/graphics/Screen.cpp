/*
 * Holds one process-wide screen description that the setters change and the getters read back;
 * nothing here touches a window. The orientation is derived from the size until SetOrientation
 * fixes it, and Reset goes back to deriving it.
 */
#include "platform/graphics/Screen.h"

#include <algorithm>

namespace platform {
namespace {

struct ScreenState {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    float dpi = Screen::kDefaultDpi;
    bool fullScreen = false;
    bool orientationSet = false;
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
};

ScreenState& State() {
    static ScreenState state;
    return state;
}

}  // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }
float Screen::dpi() { return State().dpi; }
bool Screen::fullScreen() { return State().fullScreen; }

ScreenOrientation Screen::orientation() {
    const ScreenState& s = State();
    if (s.orientationSet) return s.orientation;
    // A square counts as landscape; 720 x 1280 gives Portrait.
    return s.width >= s.height ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

void Screen::SetOrientation(ScreenOrientation orientation) {
    State().orientation = orientation;
    State().orientationSet = true;
}

void Screen::SetResolution(int width, int height, bool fullScreen) {
    ScreenState& s = State();
    // At least 1, so code dividing by the size never meets zero.
    s.width = std::max(1, width);
    s.height = std::max(1, height);
    s.fullScreen = fullScreen;
}

void Screen::SetDpi(float dpi) {
    // Zero, negative and NaN densities are ignored and the old value stays.
    if (dpi > 0) State().dpi = dpi;
}

void Screen::Reset() { State() = ScreenState{}; }

}  // namespace platform
