#include <windows.h>
#include <GL/gl.h>
#include <shellapi.h>

#include "library/platform/platform.h"

namespace platform {

std::intptr_t shellOpen(const char* path) {
    // No window, the default verb, no parameters, no directory, shown normally.
    return reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, nullptr, path, nullptr, nullptr, 1));
}

const std::vector<std::string>& openedDocuments() {
    static const std::vector<std::string> none;
    return none;
}

void sleepAlertable(int milliseconds) { SleepEx(static_cast<DWORD>(milliseconds), TRUE); }

namespace gl {
void clearColor(float r, float g, float b, float a) { glClearColor(r, g, b, a); }
void clear(unsigned mask) { glClear(mask); }
void matrixMode(unsigned mode) { glMatrixMode(mode); }
void loadIdentity() { glLoadIdentity(); }
void drawPixels(int width, int height, unsigned format, unsigned type, const void* pixels) {
    glDrawPixels(width, height, format, type, pixels);
}
void flush() { glFlush(); }
}  // namespace gl

}  // namespace platform
