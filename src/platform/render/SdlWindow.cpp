/*
 * Opens an SDL window with an OpenGL ES 3 context, then carries finished framebuffers out to the
 * display and SDL events in to the engine's input queue. Open hands back an object once video,
 * window and context all exist, and the destructor releases them in reverse. UpdateSize turns the
 * window's size into drawable pixels, scale factors and the Screen resolution, and PumpEvents
 * places mouse and touch positions with those numbers. The button and second-finger flags outlive
 * a single pump, so a drag or pinch can span many frames.
 */
#include "platform/render/SdlWindow.h"

#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KESTREL_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTREL_LEAK_CHECKED 1
#endif
#endif
#ifdef KESTREL_LEAK_CHECKED
#include <dlfcn.h>
#include <link.h>
#endif

#include "platform/graphics/Screen.h"
#include "platform/input/Input.h"
#include "platform/math/Vector2.h"
#include "platform/render/Gl.h"

namespace platform {
namespace {

constexpr int kMouseFinger = 0;
constexpr int kMirrorFinger = 1;
constexpr int kFirstTouchFinger = 0;

// Letters are cast straight from their character code, so KeyCode's letters must have the values
// of lower-case ASCII: SDLK_c becomes 'a' + 2 = 99. Digits count up from Alpha0. Other keys give
// None, which PumpEvents drops.
KeyCode KeyOf(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>('a' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        default: return KeyCode::None;
    }
}

// SDL numbers the middle button before the right one, the engine after it, so the buttons are
// mapped one by one. -1 marks a button that PumpEvents ignores.
int ButtonOf(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

bool IsCtrl(SDL_Keycode k) { return k == SDLK_LCTRL || k == SDLK_RCTRL; }

#ifdef KESTREL_LEAK_CHECKED
// The GL driver keeps blocks in its own globals and is unloaded when the video subsystem quits, so
// the leak check at exit would count them as lost, from a library it can no longer name. Kept
// loaded (in leak-checked builds only), its blocks stay reachable from where it holds them.
void KeepGlDriverLoaded() {
    // Names are copied during the walk and opened after it, so dlopen does not run inside the
    // loader's own iteration.
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.ends_with("_dri.so")) static_cast<std::vector<std::string>*>(out)->emplace_back(name);
            // Zero keeps the walk going; any other value would end it at this library.
            return 0;
        },
        &drivers);
    // NOLOAD finds the copy already in memory instead of loading one, and NODELETE pins it there.
    // The handles are not needed afterwards.
    for (const std::string& driver : drivers) ::dlopen(driver.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
#endif

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(const std::string& title, int width, int height, std::string* error) {
    // Through EGL, so that the same GL ES entry points serve the window and headless runs.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    // Touches arrive as finger events of their own. If SDL also turned them into mouse events, one
    // touch would be queued twice, both times as finger 0.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // The attributes must be set before the window is created, because its pixel format is chosen
    // from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Present copies finished colour into the window, so the window needs no depth or stencil
    // buffer.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        if (error) *error = std::string("SDL window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        // The error text is read before the clean-up calls, which could replace it. Each failed
        // step undoes the steps before it.
        if (error) *error = std::string("OpenGL ES 3 context: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
#ifdef KESTREL_LEAK_CHECKED
    // The driver is loaded by the time a context exists; any earlier there might be nothing to
    // pin.
    KeepGlDriverLoaded();
#endif
    // The constructor is private, so make_unique cannot reach it. Once the two handles are stored,
    // the destructor owns them.
    auto w = std::unique_ptr<SdlWindow>(new SdlWindow());
    w->window_ = window;
    w->context_ = context;
    SDL_GL_MakeCurrent(window, context);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    w->description_ = std::string(version ? version : "OpenGL ES") + " (" + (renderer ? renderer : "unknown") + ")";
    // The swap interval belongs to the current context, so this has to follow SDL_GL_MakeCurrent.
    w->SetVsync(true);
    w->UpdateSize();
    return w;
}

// The context goes before the window it was made for, and video last. The quit balances the one
// successful SDL_InitSubSystem in Open.
SdlWindow::~SdlWindow() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::MakeCurrent() {
    return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_)) == 0;
}

void SdlWindow::SetVsync(bool on) { SDL_GL_SetSwapInterval(on ? 1 : 0); }

// Window points and drawable pixels differ on high-density displays: an 800 x 600 window with a
// 1600 x 1200 drawable gets a scale of 2 on both axes.
void SdlWindow::UpdateSize() {
    auto* window = static_cast<SDL_Window*>(window_);
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    SDL_GetWindowSize(window, &ww, &wh);
    // A size of zero is raised to 1, so the viewport and Screen keep a positive size.
    width_ = std::max(pw, 1);
    height_ = std::max(ph, 1);
    scaleX_ = ww > 0 ? static_cast<float>(width_) / static_cast<float>(ww) : 1.f;
    scaleY_ = wh > 0 ? static_cast<float>(height_) / static_cast<float>(wh) : 1.f;
    // One resize can arrive as two SDL events; the comparison keeps the second from setting the
    // same resolution again.
    if (Screen::width() != width_ || Screen::height() != height_) Screen::SetResolution(width_, height_);
}

void SdlWindow::ShowColor(float r, float g, float b) {
    if (!MakeCurrent()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A scissor left on by earlier drawing would limit the clear to its box.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width_, height_);
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

// Stretches the whole of `fbo` over the whole window, without keeping its proportions. `width` and
// `height` are the size of the source.
void SdlWindow::Present(unsigned fbo, int width, int height) {
    if (!MakeCurrent()) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width_, height_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // At equal sizes a nearest blit copies pixel for pixel; 1280 x 720 shown at 1920 x 1080 is
    // scaled by 1.5 and needs smoothing.
    const GLenum filter = width == width_ && height == height_ ? GL_NEAREST : GL_LINEAR;
    glBlitFramebuffer(0, 0, width, height, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, filter);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

// Drains the queue even after a close event, so input that came with it is still delivered.
bool SdlWindow::PumpEvents(Input& input) {
    bool open = true;
    SDL_Event e;
    // Reads the stored pointer position, so toPixels must run first. In an 800 x 600 drawable, a
    // pointer at (200, 150) gives (600, 450).
    auto mirrored = [this] { return Vector2(static_cast<float>(width_) - mouseX_, static_cast<float>(height_) - mouseY_); };
    // Scales points to pixels and flips y, since SDL counts from the top. With scale 2 and height
    // 1200, (100, 50) becomes (200, 1100).
    auto toPixels = [this](int x, int y) {
        mouseX_ = static_cast<float>(x) * scaleX_;
        mouseY_ = static_cast<float>(height_) - static_cast<float>(y) * scaleY_;
        return Vector2(mouseX_, mouseY_);
    };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: open = false; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) UpdateSize();
                break;
            case SDL_MOUSEMOTION: {
                const Vector2 p = toPixels(e.motion.x, e.motion.y);
                input.QueueMouseMove(p);
                if (mouseDown_) input.QueueTouch(kMouseFinger, TouchPhase::Moved, p);
                if (secondFinger_) input.QueueTouch(kMirrorFinger, TouchPhase::Moved, mirrored());
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                const int button = ButtonOf(e.button.button);
                if (button < 0) break;
                const Vector2 p = toPixels(e.button.x, e.button.y);
                // The position is queued ahead of the button, so the press happens where the
                // pointer is now.
                input.QueueMouseMove(p);
                input.QueueMouseButton(button, down);
                if (button != 0) break;
                mouseDown_ = down;
                input.QueueTouch(kMouseFinger, down ? TouchPhase::Began : TouchPhase::Ended, p);
                // Ctrl held before the press had no effect in the key branch, as mouseDown_ was
                // still false, so the modifier state is checked here.
                if (down && (SDL_GetModState() & KMOD_CTRL)) {
                    secondFinger_ = true;
                    input.QueueTouch(kMirrorFinger, TouchPhase::Began, mirrored());
                } else if (!down && secondFinger_) {
                    secondFinger_ = false;
                    input.QueueTouch(kMirrorFinger, TouchPhase::Ended, mirrored());
                }
                break;
            }
            case SDL_MOUSEWHEEL:
                input.QueueScroll(Vector2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)));
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool down = e.type == SDL_KEYDOWN;
                if (down && e.key.repeat) break;
                // Ctrl pressed or let go in mid-drag. The flag stops the other Ctrl key from
                // starting the finger twice; letting go of either key lifts it.
                if (IsCtrl(e.key.keysym.sym) && mouseDown_) {
                    if (down && !secondFinger_) {
                        secondFinger_ = true;
                        input.QueueTouch(kMirrorFinger, TouchPhase::Began, mirrored());
                    } else if (!down && secondFinger_) {
                        secondFinger_ = false;
                        input.QueueTouch(kMirrorFinger, TouchPhase::Ended, mirrored());
                    }
                }
                const KeyCode k = KeyOf(e.key.keysym.sym);
                if (k != KeyCode::None) input.QueueKey(k, down);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                         : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                                  : TouchPhase::Moved;
                // SDL's ids can be large or negative, so they are folded into 0 to 9: -3 % 10 is
                // -3, plus 10 is 7.
                const int finger = kFirstTouchFinger + static_cast<int>((e.tfinger.fingerId % 10 + 10) % 10);
                // SDL gives touches as fractions from the top left: (0.25, 0.25) in 800 x 600
                // lands at (200, 450).
                input.QueueTouch(finger, phase,
                                 Vector2(e.tfinger.x * static_cast<float>(width_), (1 - e.tfinger.y) * static_cast<float>(height_)));
                break;
            }
            default: break;
        }
    }
    return open;
}

}  // namespace platform
