#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Gui.h"

using namespace platform;
using ui_test::UiTest;

namespace {

// A button in the top-left corner of the overlay.
class CornerButton : public Component {
public:
    void OnGUI(Gui& gui) override {
        if (gui.Button(Rect(0, 0, 100, 50), "ok")) ++clicks;
    }
    int clicks = 0;
};

TEST_F(UiTest, OverlayButtonsMeasureFromTheTopOfTheScreen) {
    auto* button = SceneObject::Create("Overlay")->AddComponent<CornerButton>();
    engine.Frame();
    Click({50, 20});  // near the bottom of the screen: not the button
    EXPECT_EQ(button->clicks, 0);
    Click({50, 700});  // 20 pixels below the top
    EXPECT_EQ(button->clicks, 1);
}

}  // namespace
