// EGL without a window system: Mesa's surfaceless platform, else the device platform, with a
// pbuffer as the area.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <stdlib.h>

#include "host/offscreen_gl.h"

// The handles of one area; display is the process's shared one, which the destructor leaves open.
struct OffscreenGL::Context {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
};

namespace {
// One display for the process, opened on first use; null with the reason when there is none.
EGLDisplay initialisedOn(EGLenum platform, void* native) {
    // The extension's entry is looked up at run time; an EGL without it gives no display.
    const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) return EGL_NO_DISPLAY;
    EGLDisplay display = getPlatformDisplay(platform, native, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        return EGL_NO_DISPLAY;
    }
    return display;
}

EGLDisplay deviceDisplay() {
    const auto queryDevices =
        reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    if (queryDevices == nullptr) return EGL_NO_DISPLAY;
    // At most eight devices are asked for; the first whose display initialises is taken.
    EGLDeviceEXT devices[8];
    EGLint count = 0;
    if (!queryDevices(8, devices, &count)) return EGL_NO_DISPLAY;
    for (EGLint i = 0; i < count; ++i) {
        // EGL_NO_DISPLAY is a null handle, so the test passes only an initialised display.
        if (EGLDisplay display = initialisedOn(EGL_PLATFORM_DEVICE_EXT, devices[i])) {
            return display;
        }
    }
    return EGL_NO_DISPLAY;
}

EGLDisplay sharedDisplay() {
    // The lambda runs once, on the first call; its answer, none included, is kept, so later areas
    // neither search again nor set the variable again.
    static const EGLDisplay display = [] {
        // A panel's OpenGL areas are a few thousand pixels: Mesa's software rasteriser draws them
        // on the calling thread, and starts no threads that would still run as the process ends
        // (where a leak checker's stop of every thread can meet one half gone). A user's own
        // setting is kept.
        setenv("LP_NUM_THREADS", "0", 0);
        // Surfaceless first; the device platform only when that gives no display.
        EGLDisplay surfaceless = initialisedOn(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY);
        return surfaceless != EGL_NO_DISPLAY ? surfaceless : deviceDisplay();
    }();
    return display;
}
}  // namespace

std::unique_ptr<OffscreenGL> OffscreenGL::make(int width, int height, std::string& why) {
    // Refused before any EGL call, so no display is opened for a size that cannot be drawn.
    if (width <= 0 || height <= 0) {
        why = "an OpenGL area of no pixels";
        return nullptr;
    }
    auto made = std::make_unique<Context>();
    made->display = sharedDisplay();
    if (made->display == EGL_NO_DISPLAY) {
        why = "no EGL display (neither the surfaceless nor the device platform)";
        return nullptr;
    }
    const EGLint configWanted[] = {EGL_SURFACE_TYPE,
                                   EGL_PBUFFER_BIT,
                                   EGL_RENDERABLE_TYPE,
                                   EGL_OPENGL_BIT,
                                   EGL_RED_SIZE,
                                   8,
                                   EGL_GREEN_SIZE,
                                   8,
                                   EGL_BLUE_SIZE,
                                   8,
                                   EGL_ALPHA_SIZE,
                                   8,
                                   EGL_NONE};
    EGLConfig config;
    EGLint configs = 0;
    // Only the first matching config is taken; the call can succeed with none matched, which
    // configs == 0 catches.
    if (!eglChooseConfig(made->display, configWanted, &config, 1, &configs) || configs == 0) {
        why = "no EGL config for a desktop OpenGL pbuffer";
        return nullptr;
    }
    // eglBindAPI sets, for this thread, the API of the contexts eglCreateContext makes; without it
    // they would be OpenGL ES, EGL's default.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        why = "EGL offers no desktop OpenGL";
        return nullptr;
    }
    // The compatibility profile keeps the OpenGL 1.1 calls that a core profile drops.
    const EGLint contextWanted[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                    EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    made->context = eglCreateContext(made->display, config, EGL_NO_CONTEXT, contextWanted);
    if (made->context == EGL_NO_CONTEXT) {
        why = "no EGL compatibility-profile OpenGL context";
        return nullptr;
    }
    const EGLint surfaceWanted[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    made->surface = eglCreatePbufferSurface(made->display, config, surfaceWanted);
    if (made->surface == EGL_NO_SURFACE) {
        // Only the pbuffer failure has something to release: the context just made, since Context
        // has no destructor and made is dropped here.
        eglDestroyContext(made->display, made->context);
        why = "no EGL pbuffer of " + std::to_string(width) + " x " + std::to_string(height);
        return nullptr;
    }
    return std::unique_ptr<OffscreenGL>(new OffscreenGL(std::move(made), width, height));
}

OffscreenGL::OffscreenGL(std::unique_ptr<Context> made, int width, int height)
    : context(std::move(made)), areaWidth(width), areaHeight(height) {}

OffscreenGL::~OffscreenGL() {
    // eglGetCurrentContext answers for this thread only; an area current here is released first so
    // its surface and context are not left current once destroyed.
    if (eglGetCurrentContext() == context->context) release();
    eglDestroySurface(context->display, context->surface);
    eglDestroyContext(context->display, context->context);
}

bool OffscreenGL::makeCurrent() {
    // The one pbuffer serves for both drawing and reading, so readRGB sees what was drawn.
    return eglMakeCurrent(context->display, context->surface, context->surface, context->context) ==
           EGL_TRUE;
}

void OffscreenGL::release() {
    // Unbinds whatever context is current on this thread, not only this area's.
    eglMakeCurrent(context->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}
