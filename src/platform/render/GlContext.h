#pragma once
// A GL ES 3 context the renderer draws with: headless (EGL) or a window's (SDL).
#include <string>

namespace platform {

class GlContext {
public:
    virtual ~GlContext() = default;
    // Makes the context current on the calling thread; false when it cannot be.
    virtual bool MakeCurrent() = 0;
    // Shows a finished frame: the colour of framebuffer `fbo` (width x height) goes to the
    // window. Headless contexts have nothing to show.
    virtual void Present(unsigned fbo, int width, int height) = 0;
    // "OpenGL ES 3.2 Mesa ... (llvmpipe ...)" and the like, for the log.
    virtual std::string Describe() const = 0;
};

}  // namespace platform
