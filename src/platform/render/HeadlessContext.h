#pragma once
// The GL context of runs without a display: EGL on Mesa (surfaceless, a device, or a pbuffer
// of the default display), so headless runs and CI render the same frames as a window.
#include <memory>
#include <string>

#include "platform/render/GlContext.h"

namespace platform {

class HeadlessContext final : public GlContext {
public:
    // The process's headless context, made on first use and kept until the process exits (EGL
    // displays do not like being torn down and set up again). Null, with the reason in `error`,
    // when no EGL device can be opened.
    static HeadlessContext* Shared(std::string* error = nullptr);

    bool MakeCurrent() override;
    ~HeadlessContext() override;
    // Nothing is shown, but the frame's commands are handed to the driver: a software driver
    // otherwise keeps collecting them, frame after frame.
    void Present(unsigned, int, int) override;
    std::string Describe() const override { return description_; }

private:
    HeadlessContext() = default;
    static std::unique_ptr<HeadlessContext> Create(std::string& error);

    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;  // a 1x1 pbuffer when surfaceless contexts are not offered
    std::string description_;
};

}  // namespace platform
