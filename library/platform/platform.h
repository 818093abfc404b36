// The few calls that differ between Windows and elsewhere: opening a document with the program
// the system associates with it, the alertable sleep of the About panel's loop, the workers a
// filter splits a frame's work between, and the OpenGL entry points the About panel draws with
// inside the host's OpenGL control.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Compiles a function for the eight-float vector instructions; only call it when wideVectors().
#if defined(__x86_64__) || defined(__i386__)
#define VELA_WIDE_VECTORS __attribute__((target("avx2")))
#else
#define VELA_WIDE_VECTORS
#endif

namespace platform {

// False when the system could not open it: the shell answered 32 or less. Elsewhere than on
// Windows no program is started: the request is recorded, backslashes are read as the folder
// separators they are on Windows, and the shell's answer is 33 when the file exists (its path is
// printed) and 2 (not found) when it does not.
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
// For a test that counts the sleeps: sleepAlertable calls this instead; null gives the system's
// back.
void replaceSleep(void (*replacement)(int milliseconds));
namespace native {
void sleepAlertable(int milliseconds);
}  // namespace native

// How many workers a frame's work is split between: the VELA_WORKERS environment variable when it
// holds a whole number from 1 up (1 for a comparison with the work on one thread), else the
// processors the system lets this process use, at least 1.
int workerCount();

// Runs work(0) .. work(count - 1) at once and returns when every one has finished: work(0) on the
// calling thread, each other on a thread of its own, started with the system's own calls so that
// no runtime library comes with them. The threads stay, waiting, for the next call (starting
// threads costs more than many a frame's work), until stopWorkers; a call made while another is
// running starts threads of its own for the call. A worker whose thread cannot be started runs on
// the calling thread after work(0). An exception a worker throws is thrown again here once all
// have finished.
void runWorkers(int count, const std::function<void(int)>& work);
// Ends the waiting threads; the module's shut-down calls it, before its code goes away. Windows
// lets no thread end while it unloads a module, so the threads cannot be joined from there.
void stopWorkers();

// Whether loops compiled with VELA_WIDE_VECTORS may run: the processor has the eight-float vector
// instructions (AVX2) and the VELA_WIDE_VECTORS environment variable is not 0 (0 keeps the filters
// to the four floats every processor of the system has, to compare the two). Each float comes out
// the same either way: the wide instructions do the same operations, more at a time, and fuse none.
bool wideVectors();

// The system's part of the workers above.
int processorCount();
using ThreadEntry = void(void* argument);
// Null when the system cannot start one.
void* startThread(ThreadEntry* entry, void* argument);
void joinThread(void* thread);
// A counting semaphore, at 0 when made; null when the system cannot make one. A wait returns
// once a post is there to take, and what the posting thread wrote before it is seen after it.
void* createSemaphore();
void postSemaphore(void* semaphore);
void waitSemaphore(void* semaphore);
void destroySemaphore(void* semaphore);
// Whether a module's static objects are destroyed where threads can still be joined: false on
// Windows, which destroys them inside its loader.
bool joinsAtUnload();

namespace gl {
constexpr unsigned colorBufferBit = 0x4000;
constexpr unsigned modelView = 0x1700;
constexpr unsigned projection = 0x1701;
constexpr unsigned texture = 0x1702;
constexpr unsigned rgb = 0x1907;
constexpr unsigned rgba = 0x1908;
constexpr unsigned unsignedByte = 0x1401;

// Each does nothing where no OpenGL is available.
void clearColor(float r, float g, float b, float a);
void clear(unsigned mask);
void matrixMode(unsigned mode);
void loadIdentity();
void drawPixels(int width, int height, unsigned format, unsigned type, const void* pixels);
void flush();

// The calls above go to the system's OpenGL, or, for a test that watches them, to these.
struct EntryPoints {
    void (*clearColor)(float r, float g, float b, float a);
    void (*clear)(unsigned mask);
    void (*matrixMode)(unsigned mode);
    void (*loadIdentity)();
    void (*drawPixels)(int width, int height, unsigned format, unsigned type, const void* pixels);
    void (*flush)();
};
// Null gives the system's back.
void replaceEntryPoints(const EntryPoints* replacement);

// The system's own, each side's.
namespace native {
void clearColor(float r, float g, float b, float a);
void clear(unsigned mask);
void matrixMode(unsigned mode);
void loadIdentity();
void drawPixels(int width, int height, unsigned format, unsigned type, const void* pixels);
void flush();
}  // namespace native
}  // namespace gl

}  // namespace platform
