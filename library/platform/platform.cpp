// What the two sides share: each call a test may watch goes to the system's own unless a test
// has put its own in.
#include "library/platform/platform.h"

namespace platform {

namespace {
ShellOpenFunc* replacement = nullptr;
void (*replacedSleep)(int milliseconds) = nullptr;
}  // namespace

void replaceShellOpen(ShellOpenFunc* open) {
    replacement = open;
}

bool openDocument(const char* path) {
    if (path == nullptr) return false;
    const std::intptr_t answer = replacement != nullptr ? replacement(path) : shellOpen(path);
    return answer > 32;  // 32 and below are the shell's failures
}

void replaceSleep(void (*replacement)(int milliseconds)) {
    replacedSleep = replacement;
}

void sleepAlertable(int milliseconds) {
    replacedSleep != nullptr ? replacedSleep(milliseconds) : native::sleepAlertable(milliseconds);
}

namespace gl {

namespace {
const EntryPoints* replaced = nullptr;
}  // namespace

void replaceEntryPoints(const EntryPoints* replacement) {
    replaced = replacement;
}

void clearColor(float r, float g, float b, float a) {
    replaced != nullptr ? replaced->clearColor(r, g, b, a) : native::clearColor(r, g, b, a);
}
void clear(unsigned mask) {
    replaced != nullptr ? replaced->clear(mask) : native::clear(mask);
}
void matrixMode(unsigned mode) {
    replaced != nullptr ? replaced->matrixMode(mode) : native::matrixMode(mode);
}
void loadIdentity() {
    replaced != nullptr ? replaced->loadIdentity() : native::loadIdentity();
}
void drawPixels(int width, int height, unsigned format, unsigned type, const void* pixels) {
    replaced != nullptr ? replaced->drawPixels(width, height, format, type, pixels)
                        : native::drawPixels(width, height, format, type, pixels);
}
void flush() {
    replaced != nullptr ? replaced->flush() : native::flush();
}

}  // namespace gl

}  // namespace platform
