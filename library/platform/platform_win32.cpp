/*
 * Windows side of the platform calls. Documents open through the shell, and the sleep is alertable
 * so that queued calls can run during it. Threads and semaphores are kernel handles, and the
 * OpenGL calls go straight to the system's gl library. Each thread handle sits in a heap record
 * that joinThread waits on, closes and frees.
 */
#include <windows.h>

// Both need windows.h before them.
#include <GL/gl.h>
#include <shellapi.h>

#include <new>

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

void native::sleepAlertable(int milliseconds) {
    // TRUE makes the sleep alertable: it returns early when a queued call runs.
    SleepEx(static_cast<DWORD>(milliseconds), TRUE);
}

int processorCount() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    // Unlike the POSIX side, this takes no account of which processors the process may use.
    return static_cast<int>(info.dwNumberOfProcessors);
}

namespace {
struct ThreadStart {
    ThreadEntry* entry;
    void* argument;
    HANDLE thread;
};

DWORD WINAPI threadMain(LPVOID start) {
    auto* s = static_cast<ThreadStart*>(start);
    s->entry(s->argument);
    return 0;
}
}  // namespace

void* startThread(ThreadEntry* entry, void* argument) {
    auto* start = new (std::nothrow) ThreadStart{entry, argument, nullptr};
    if (start == nullptr) return nullptr;
    // Default security, default stack size and no creation flags, so the thread starts at once.
    start->thread = CreateThread(nullptr, 0, threadMain, start, 0, nullptr);
    if (start->thread == nullptr) {
        delete start;
        return nullptr;
    }
    return start;
}

void joinThread(void* thread) {
    auto* start = static_cast<ThreadStart*>(thread);
    // Waits for the thread to end, then closes its handle and frees the record.
    WaitForSingleObject(start->thread, INFINITE);
    CloseHandle(start->thread);
    delete start;
}

void* createSemaphore() {
    return CreateSemaphoreA(nullptr, 0, 0x7fffffff, nullptr);
}

void postSemaphore(void* semaphore) {
    ReleaseSemaphore(static_cast<HANDLE>(semaphore), 1, nullptr);
}

void waitSemaphore(void* semaphore) {
    WaitForSingleObject(static_cast<HANDLE>(semaphore), INFINITE);
}

void destroySemaphore(void* semaphore) {
    CloseHandle(static_cast<HANDLE>(semaphore));
}

bool joinsAtUnload() {
    // With false, ~WorkerPool leaves the threads alone, so stopWorkers has to run before the
    // module's statics are destroyed.
    return false;
}

namespace gl::native {
void clearColor(float r, float g, float b, float a) { glClearColor(r, g, b, a); }
void clear(unsigned mask) { glClear(mask); }
void matrixMode(unsigned mode) { glMatrixMode(mode); }
void loadIdentity() { glLoadIdentity(); }
void drawPixels(int width, int height, unsigned format, unsigned type, const void* pixels) {
    glDrawPixels(width, height, format, type, pixels);
}
void flush() { glFlush(); }
}  // namespace gl::native

}  // namespace platform
