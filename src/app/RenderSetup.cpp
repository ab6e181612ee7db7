// Puts pixels behind the run: the renderer (a window where there is a display, EGL headless
// otherwise, nothing with --render none), label widths from the label font, and the windowed
// frame loop.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "app/AppModules.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlWindow.h"
#include "platform/script/ScriptRunner.h"
#include "platform/text/TextMeasure.h"
#include "platform/ui/Text.h"

namespace kestrel {
namespace {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;
constexpr int kRunWithoutWindowFrames = 300;
// Longer frames (a debugger stop, a dragged window) count as this long.
constexpr double kMaxFrameSeconds = 0.25;

std::unique_ptr<platform::SdlWindow>& Window() {
    static std::unique_ptr<platform::SdlWindow> window;
    return window;
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

void MeasureLabelsWithTheLabelFont() {
    platform::Text::widthOf = [](std::string_view text, float size, platform::FontStyle) {
        return platform::TextMeasure::Default().Width(text, size);
    };
}

// "90:start.png" -> (90, "start.png"); the command line checked the form already.
std::optional<std::pair<std::int64_t, std::string>> ParseShot(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return std::nullopt;
    try {
        return std::make_pair(static_cast<std::int64_t>(std::stoll(text.substr(0, colon))), text.substr(colon + 1));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

void SetupRendering(platform::Engine& engine, const RunOptions& o) {
    platform::RenderSystem::RegisterTypes();
    MeasureLabelsWithTheLabelFont();
    if (o.render == "none") {
        if (!o.screenshotAt.empty()) platform::Log::Warning("Screenshots are not written: rendering is off (--render none)");
        return;
    }
    platform::RenderSystem* renderer = nullptr;
    std::string error;
    if (!o.headless && HasDisplay()) {
        Window() = platform::SdlWindow::Open("Kestrel", o.width > 0 ? o.width : kWindowWidth,
                                             o.height > 0 ? o.height : kWindowHeight, &error);
        // The loading screen's white at once: the start scene takes a while before its first frame.
        if (Window()) Window()->ShowColor(1, 1, 1);
        if (Window()) renderer = platform::RenderSystem::Install(engine, *Window(), &error);
        if (!renderer) {
            platform::Log::Warning("No window (" + error + "); drawing without one");
            Window().reset();
        }
    }
    if (!renderer) renderer = platform::RenderSystem::InstallHeadless(engine, &error);
    if (!renderer) {
        const std::string line = "Rendering is off: " + error;
        if (o.render == "gl") platform::Log::Error(line);
        else platform::Log::Warning(line);
        return;
    }
    // The window goes after the renderer, which releases its GL objects first.
    engine.AtShutdown([] { Window().reset(); });
    for (const std::string& s : o.screenshotAt)
        if (auto shot = ParseShot(s)) renderer->ScreenshotAt(shot->first, shot->second);
}

int RunWindowed(platform::Engine& engine, const RunOptions& o) {
    platform::SdlWindow* window = Window().get();
    std::optional<platform::ScriptRunner> runner;
    if (!o.script.empty()) {
        runner.emplace(engine);
        try {
            runner->LoadFile(o.script);
        } catch (const platform::ScriptError& e) {
            std::cerr << "kestrel: " << e.what() << "\n";
            return 2;
        }
    }
    const int limit = o.frames ? *o.frames : (window || runner ? -1 : kRunWithoutWindowFrames);
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    int frames = 0;
    int vsync = -1;
    while (!engine.quitRequested && !QuitSignalled() && (limit < 0 || frames < limit)) {
        if (window && !window->PumpEvents(engine.input())) break;
        if (runner) {
            try {
                if (!runner->BeforeFrame()) break;
            } catch (const platform::ScriptError& e) {
                std::cerr << "kestrel: " << e.what() << "\n";
                return 2;
            }
        }
        // With a frame rate set, frames are paced here; otherwise by the display.
        const int target = platform::Time::targetFrameRate();
        if (window && (target > 0 ? 0 : 1) != vsync) {
            vsync = target > 0 ? 0 : 1;
            window->SetVsync(vsync == 1);
        }
        if (target > 0) std::this_thread::sleep_until(last + std::chrono::duration<double>(1.0 / target));
        const auto now = Clock::now();
        const double dt = std::min(std::chrono::duration<double>(now - last).count(), kMaxFrameSeconds);
        last = now;
        engine.Frame(static_cast<float>(dt));
        ++frames;
    }
    return 0;
}

void RegisterRenderNames() {
    // Known before any script is read (and listed by --help).
    platform::RenderSystem::RegisterTypes();
}

}  // namespace kestrel
