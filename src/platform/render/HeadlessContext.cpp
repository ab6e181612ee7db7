/*
 * Creates an OpenGL ES 3 context without a window. Create walks the candidate displays and returns
 * the first on which each step works, from eglInitialize to eglMakeCurrent; a failed step leaves a
 * message, undoes the context and surface made for that display and moves on. Shared does this
 * once per process and hands out the same object. The context is left current on the thread that
 * created it, so another thread has to call MakeCurrent before it uses GL.
 */
#include "platform/render/HeadlessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/render/Gl.h"

namespace platform {
namespace {

// Matches whole words in a space-separated list. A longer name that merely starts with `name` is
// followed by neither a space nor the end, so it is passed over and the search goes on behind it.
// A null list has no extensions.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const std::size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// eglGetError reports the latest EGL call of this thread, so this has to run right after the
// failure, before any cleanup call.
std::string EglErrorText(const char* what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, static_cast<unsigned>(eglGetError()));
    return buf;
}

// Displays to try, best first: Mesa's surfaceless platform, the first EGL device, the default display.
std::vector<EGLDisplay> CandidateDisplays() {
    std::vector<EGLDisplay> out;
    // Client extensions are asked for without a display; null where EGL does not support that,
    // which HasExtension accepts.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // Both tests are needed: eglGetProcAddress may return a pointer for a function that is not
    // supported.
    if (getPlatformDisplay && HasExtension(client, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY) out.push_back(d);
    }
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    if (getPlatformDisplay && queryDevices && HasExtension(client, "EGL_EXT_platform_device")) {
        EGLDeviceEXT devices[8];
        EGLint count = 0;
        if (queryDevices(8, devices, &count) && count > 0) {
            EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[0], nullptr);
            if (d != EGL_NO_DISPLAY) out.push_back(d);
        }
    }
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY) out.push_back(d);
    return out;
}

}  // namespace

// A failed creation is not tried again: later calls return null with the same stored message. The
// caller does not own the pointer; the context lives until the statics are destroyed at exit.
HeadlessContext* HeadlessContext::Shared(std::string* error) {
    static std::once_flag once;
    static std::unique_ptr<HeadlessContext> shared;
    static std::string failure;
    std::call_once(once, [] { shared = Create(failure); });
    if (!shared && error) *error = failure;
    return shared.get();
}

// The null return tells failure, not `error`: after a success it may still hold the message of an
// earlier display. When no display works, it holds the last one's.
std::unique_ptr<HeadlessContext> HeadlessContext::Create(std::string& error) {
    const auto displays = CandidateDisplays();
    if (displays.empty()) {
        error = "no EGL display could be opened";
        return nullptr;
    }
    for (EGLDisplay display : displays) {
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display, &major, &minor)) {
            error = EglErrorText("eglInitialize");
            continue;
        }
        if (!eglBindAPI(EGL_OPENGL_ES_API)) {
            error = EglErrorText("eglBindAPI");
            continue;
        }
        // With this extension a context can be current without a surface. Otherwise a 1 x 1
        // pbuffer is made just to have something to bind, and the configuration must support
        // pbuffers.
        const bool surfaceless = HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
        const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE,
                                        surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
            // A surfaceless context may still work without a configuration, so a null one is
            // passed on and eglCreateContext decides. A pbuffer cannot be made without one.
            config = nullptr;
            if (!surfaceless) {
                error = "no EGL configuration offers OpenGL ES 3 with a pbuffer";
                continue;
            }
        }
        const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
        if (context == EGL_NO_CONTEXT) {
            error = EglErrorText("eglCreateContext (OpenGL ES 3.0)");
            continue;
        }
        EGLSurface surface = EGL_NO_SURFACE;
        if (!surfaceless) {
            const EGLint pbuffer[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
            surface = eglCreatePbufferSurface(display, config, pbuffer);
            if (surface == EGL_NO_SURFACE) {
                // The message is taken before eglDestroyContext, which would replace the error
                // code.
                error = EglErrorText("eglCreatePbufferSurface");
                eglDestroyContext(display, context);
                continue;
            }
        }
        if (!eglMakeCurrent(display, surface, surface, context)) {
            error = EglErrorText("eglMakeCurrent");
            if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
            eglDestroyContext(display, context);
            continue;
        }
        auto c = std::unique_ptr<HeadlessContext>(new HeadlessContext());
        c->display_ = display;
        c->context_ = context;
        c->surface_ = surface;
        // glGetString needs a current context, so the description is built here and kept. Either
        // string may be null and then gets a substitute.
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        c->description_ = std::string(version ? version : "OpenGL ES") + " (" + (renderer ? renderer : "unknown") + ")";
        return c;
    }
    return nullptr;
}

HeadlessContext::~HeadlessContext() {
    // At exit: the driver's frames, textures and buffers go back with the context. The display
    // stays (terminating it unloads the driver, whose own globals the leak check then misses).
    auto display = static_cast<EGLDisplay>(display_);
    // Released first: a context that is still current would merely be marked for destruction.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) eglDestroySurface(display, static_cast<EGLSurface>(surface_));
    eglDestroyContext(display, static_cast<EGLContext>(context_));
}

// Nothing is shown, so the arguments are unused; the flush sends queued commands on to the driver
// without waiting for them to finish.
void HeadlessContext::Present(unsigned, int, int) {
    if (MakeCurrent()) glFlush();
}

// The same surface serves drawing and reading; without one, EGL_NO_SURFACE is passed for both.
// Fails while the context is current on another thread.
bool HeadlessContext::MakeCurrent() {
    auto surface = static_cast<EGLSurface>(surface_);
    return eglMakeCurrent(static_cast<EGLDisplay>(display_), surface, surface, static_cast<EGLContext>(context_)) == EGL_TRUE;
}

}  // namespace platform
