// The few calls that differ between Windows and elsewhere: opening a document with the program
// the system associates with it, the alertable sleep of the About panel's loop, and the OpenGL
// entry points the About panel draws with inside the host's OpenGL control.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// False when the system could not open it: the shell answered 32 or less. Elsewhere than on
// Windows no program is started: the request is recorded, and the shell's answer is 33 when the
// file exists and 2 (not found) when it does not.
bool openDocument(const char* path);
const std::vector<std::string>& openedDocuments();

// What the shell answers an open with.
using ShellOpenFunc = std::intptr_t(const char* path);
// For tests on either system: every later open goes to this in place of the shell's, so no
// program starts and any answer can be tried. Null puts the shell's own back.
void replaceShellOpen(ShellOpenFunc* open);
// The system's own open: ShellExecuteA on Windows, the record above elsewhere.
std::intptr_t shellOpen(const char* path);

// Sleeps, waking early for queued calls where the system has them.
void sleepAlertable(int milliseconds);

namespace gl {
constexpr unsigned colorBufferBit = 0x4000;
constexpr unsigned modelView = 0x1700;
constexpr unsigned projection = 0x1701;
constexpr unsigned rgb = 0x1907;
constexpr unsigned unsignedByte = 0x1401;

// Each does nothing where no OpenGL is available.
void clearColor(float r, float g, float b, float a);
void clear(unsigned mask);
void matrixMode(unsigned mode);
void loadIdentity();
void drawPixels(int width, int height, unsigned format, unsigned type, const void* pixels);
void flush();
}  // namespace gl

}  // namespace platform
