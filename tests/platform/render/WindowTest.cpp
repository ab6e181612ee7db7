// The desktop window's events as the engine sees them: the mouse as one finger (origin bottom
// left), Ctrl for a mirrored second finger, Escape as the back key, the screen following the
// window's size. Runs on SDL's offscreen video driver when there is no display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/graphics/Screen.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlWindow.h"

using namespace platform;

namespace {

// Gives each test its own window and engine. The engine is a member, so it exists before SetUp
// opens the window, and since members are destroyed in reverse order it also goes first. Tests
// queue SDL events with Mouse and Key, and nothing reaches the engine until Step.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* x = std::getenv("DISPLAY");
        const char* w = std::getenv("WAYLAND_DISPLAY");
        // An empty variable counts as no display. The last argument 0 keeps a driver the caller
        // has already set, and the choice has to be made before the window is opened.
        if (!(x && *x) && !(w && *w)) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        window = SdlWindow::Open("test", 200, 100, &error);
        if (!window) GTEST_SKIP() << "no window can be opened: " << error;
        SDL_PumpEvents();
        // Drops whatever opening the window queued, so the first Step sees only what the test
        // pushes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // Screen is static and would otherwise carry this window's size into the next test.
    void TearDown() override { Screen::Reset(); }

    // Motion and button events keep their coordinates in different members of the SDL_Event union,
    // so the type decides which one is filled. Every type other than motion is sent as the left
    // button.
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    void Key(Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
    }
    // Hands the pushed events to the engine and runs a frame.
    bool Step() {
        // Input has to arrive before the frame that reports it. The frame still runs when the
        // window was asked to close.
        const bool open = window->PumpEvents(engine.input());
        engine.Frame();
        return open;
    }

    // The window outlives the engine (and the renderer that draws into it).
    std::unique_ptr<SdlWindow> window;
    Engine engine{Engine::Options{1.f / 60.f}};
};

TEST_F(WindowTest, TheMouseIsOneFingerAndCtrlAddsAMirroredSecond) {
    ASSERT_TRUE(Step());
    EXPECT_EQ(Screen::width(), window->width());
    EXPECT_EQ(Screen::height(), window->height());
    const float w = static_cast<float>(window->width()), h = static_cast<float>(window->height());
    // The window may report another size than the 200 by 100 asked for, so expected positions are
    // scaled: at 400 by 200, sx is 2 and x = 50 is expected at 100.
    const float sx = w / 200, sy = h / 100;

    Mouse(SDL_MOUSEBUTTONDOWN, 50, 30);
    ASSERT_TRUE(Step());
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FLOAT_EQ(Input::mousePosition().x, 50 * sx);
    EXPECT_FLOAT_EQ(Input::mousePosition().y, h - 30 * sy) << "window y runs down, the engine's up";
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

    Key(SDL_KEYDOWN, SDLK_LCTRL);
    Mouse(SDL_MOUSEMOTION, 60, 30);
    ASSERT_TRUE(Step());
    ASSERT_EQ(Input::touchCount(), 2) << "Ctrl while pressed: a second finger";
    const Touch second = Input::GetTouch(1);
    EXPECT_EQ(second.fingerId, 1);
    EXPECT_FLOAT_EQ(second.position.x, w - 60 * sx) << "mirrored through the centre";
    // In a 200 by 100 window the first finger is at (60, 70), so its mirror image is (140, 30).
    EXPECT_FLOAT_EQ(second.position.y, 30 * sy);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);

    Mouse(SDL_MOUSEBUTTONUP, 60, 30);
    ASSERT_TRUE(Step());
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // Ctrl is still down here, so releasing the button alone must end whatever touches are listed.
    for (const Touch& t : Input::touches()) EXPECT_EQ(t.phase, TouchPhase::Ended);
    Key(SDL_KEYUP, SDLK_LCTRL);
    ASSERT_TRUE(Step());
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(WindowTest, EscapeIsTheBackKeyAndClosingEndsTheRun) {
    Key(SDL_KEYDOWN, SDLK_ESCAPE);
    Key(SDL_KEYDOWN, SDLK_a);
    ASSERT_TRUE(Step());
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(Step());
}

TEST_F(WindowTest, TheScreenFollowsTheWindowsSizeAndFramesAreDrawnAtIt) {
    std::string error;
    RenderSystem* renderer = RenderSystem::Install(engine, *window, &error);
    ASSERT_TRUE(renderer) << error;
    ASSERT_TRUE(window->MakeCurrent());
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 320, 160);
    // The event carries no size (its data fields are zero), so the new one has to come from the
    // window itself.
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    SDL_PushEvent(&resized);
    ASSERT_TRUE(Step());
    EXPECT_EQ(Screen::width(), window->width());
    EXPECT_EQ(Screen::height(), window->height());
    EXPECT_GE(window->width(), 320);
    EXPECT_EQ(renderer->width(), window->width()) << "the frame is drawn at the new size";
    EXPECT_EQ(renderer->height(), window->height());
}

}  // namespace
