// A memory bitmap with an OpenGL pixel format: the one offscreen area every Windows OpenGL
// offers, though not every one can draw into it.
#include <windows.h>

#include "host/offscreen_gl.h"

// The handles of one offscreen area, each null until made: a memory device context, the 32-bit DIB
// section drawn into, the bitmap that the section displaced in the context, and the OpenGL
// context.
struct OffscreenGL::Context {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    HGLRC context = nullptr;
};

namespace {
// Undoes make in reverse order and skips what was never made, so it serves a half-made area on
// each failure path as well as the destructor. The displaced bitmap goes back into the device
// context first, because a bitmap still selected into one cannot be deleted.
void freeContext(OffscreenGL::Context& made) {
    if (made.context != nullptr) wglDeleteContext(made.context);
    if (made.previousBitmap != nullptr) SelectObject(made.dc, made.previousBitmap);
    if (made.bitmap != nullptr) DeleteObject(made.bitmap);
    if (made.dc != nullptr) DeleteDC(made.dc);
}
}  // namespace

std::unique_ptr<OffscreenGL> OffscreenGL::make(int width, int height, std::string& why) {
    if (width <= 0 || height <= 0) {
        why = "an OpenGL area of no pixels";
        return nullptr;
    }
    auto made = std::make_unique<Context>();
    made->dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A positive height makes a bottom-up bitmap: its first row in memory is the picture's bottom
    // row.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    if (made->dc != nullptr) {
        made->bitmap = CreateDIBSection(made->dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    }
    if (made->bitmap == nullptr) {
        freeContext(*made);
        why = "no memory bitmap for an OpenGL area";
        return nullptr;
    }
    // SelectObject answers the bitmap it displaced, which is kept so freeContext can put it back.
    made->previousBitmap = SelectObject(made->dc, made->bitmap);
    PIXELFORMATDESCRIPTOR wanted{};
    wanted.nSize = sizeof(wanted);
    wanted.nVersion = 1;
    // No double buffering is asked for, since a bitmap has only the one buffer that is drawn into.
    wanted.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL | PFD_SUPPORT_GDI;
    wanted.iPixelType = PFD_TYPE_RGBA;
    wanted.cColorBits = 32;
    wanted.iLayerType = PFD_MAIN_PLANE;
    const int format = ChoosePixelFormat(made->dc, &wanted);
    if (format == 0 || !SetPixelFormat(made->dc, format, &wanted)) {
        freeContext(*made);
        why = "no OpenGL pixel format that draws to a memory bitmap";
        return nullptr;
    }
    made->context = wglCreateContext(made->dc);
    if (made->context == nullptr) {
        freeContext(*made);
        why = "no OpenGL context on a memory bitmap";
        return nullptr;
    }
    return std::unique_ptr<OffscreenGL>(new OffscreenGL(std::move(made), width, height));
}

OffscreenGL::OffscreenGL(std::unique_ptr<Context> made, int width, int height)
    : context(std::move(made)), areaWidth(width), areaHeight(height) {}

// Releases first only when this area is current on the calling thread, so another area that is
// current there is left alone.
OffscreenGL::~OffscreenGL() {
    if (wglGetCurrentContext() == context->context) release();
    freeContext(*context);
}

bool OffscreenGL::makeCurrent() {
    return wglMakeCurrent(context->dc, context->context) == TRUE;
}

// Clears whatever context is current on the calling thread, not only this one.
void OffscreenGL::release() {
    wglMakeCurrent(nullptr, nullptr);
}
