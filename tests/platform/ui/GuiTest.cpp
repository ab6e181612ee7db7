#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Gui.h"
#include "platform/ui/UiSystem.h"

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

class OverlayCounter : public Component {
public:
    void OnGUI(Gui&) override { ++calls; }
    int calls = 0;
};

// The engine alone has no overlay: the UI module brings it, once however often it is installed.
TEST(GuiModuleTest, TheOverlayRunsOnlyWithTheUiModuleAndOncePerFrame) {
    Engine engine{Engine::Options{1.f / 60.f}};
    auto* counter = SceneObject::Create("Overlay")->AddComponent<OverlayCounter>();
    engine.Frame();
    EXPECT_EQ(counter->calls, 0);
    UiSystem::Install(engine);
    UiSystem::Install(engine);
    engine.Frame();
    EXPECT_EQ(counter->calls, 1);
}

}  // namespace
