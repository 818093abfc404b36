/*
 * POSIX side of the platform calls. Opening a document records the path and checks that the file
 * exists, instead of starting a program. Threads are pthreads, each kept in a heap record that
 * joinThread frees. Semaphores are unnamed sem_t on the heap. The OpenGL calls are looked up by
 * name in libGL on first use and do nothing when the library or the symbol is missing. Waits and
 * sleeps cut short by a signal carry on.
 */
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <new>

#include "library/platform/platform.h"

namespace platform {

namespace {
std::vector<std::string>& requests() {
    static std::vector<std::string> opened;
    return opened;
}
}  // namespace

std::intptr_t shellOpen(const char* path) {
    // Recorded before anything can fail, so openedDocuments also lists paths that turn out to be
    // missing.
    requests().emplace_back(path);
    // The modules join a path with backslashes, as the host's system does; here they separate
    // folders too, so a page under a content directory of this system is found.
    std::string here = path;
    // For example "docs\page.html" is looked up as "docs/page.html", while the recorded request
    // keeps its backslashes.
    std::replace(here.begin(), here.end(), '\\', '/');
    struct stat info {};
    // 2 is the not-found answer, which openDocument reads as a failure because it is 32 or less.
    if (stat(here.c_str(), &info) != 0) return 2;
    // No program is started: the page is named, for whoever wants to open it.
    std::printf("help page: %s\n", here.c_str());
    std::fflush(stdout);
    return 33;
}

const std::vector<std::string>& openedDocuments() {
    return requests();
}

void native::sleepAlertable(int milliseconds) {
    // 1500 milliseconds become 1 second and 500000000 nanoseconds.
    timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep writes the time left back into wait, so a sleep cut short by a signal resumes for
    // only the rest.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

int processorCount() {
#ifdef CPU_COUNT
    cpu_set_t allowed;
    // Counts the processors this process may run on, which can be fewer than those online.
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
#endif
    return static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
}

namespace {
struct ThreadStart {
    ThreadEntry* entry;
    void* argument;
    pthread_t thread;
};

void* threadMain(void* start) {
    auto* s = static_cast<ThreadStart*>(start);
    s->entry(s->argument);
    return nullptr;
}
}  // namespace

void* startThread(ThreadEntry* entry, void* argument) {
    // The record is the handle returned: it holds the pthread_t that joinThread needs, and
    // joinThread deletes it.
    auto* start = new (std::nothrow) ThreadStart{entry, argument, {}};
    if (start == nullptr) return nullptr;
    if (pthread_create(&start->thread, nullptr, threadMain, start) != 0) {
        delete start;
        return nullptr;
    }
    return start;
}

void joinThread(void* thread) {
    auto* start = static_cast<ThreadStart*>(thread);
    pthread_join(start->thread, nullptr);
    delete start;
}

void* createSemaphore() {
    auto* semaphore = new (std::nothrow) sem_t;
    if (semaphore != nullptr && sem_init(semaphore, 0, 0) != 0) {
        delete semaphore;
        return nullptr;
    }
    return semaphore;
}

void postSemaphore(void* semaphore) {
    sem_post(static_cast<sem_t*>(semaphore));
}

void waitSemaphore(void* semaphore) {
    while (sem_wait(static_cast<sem_t*>(semaphore)) != 0 && errno == EINTR) {
    }
}

void destroySemaphore(void* semaphore) {
    sem_destroy(static_cast<sem_t*>(semaphore));
    delete static_cast<sem_t*>(semaphore);
}

bool joinsAtUnload() {
    return true;
}

namespace gl::native {
namespace {
// Loaded on first use, so a module needs no OpenGL until its About panel draws.
void* entry(const char* name) {
    // The function-local static opens libGL once, on the first call; a failed open stays null and
    // is not tried again.
    static void* library = dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
    return library != nullptr ? dlsym(library, name) : nullptr;
}

template <class Function, class... Args>
void call(const char* name, Args... args) {
    // A missing symbol makes the call do nothing.
    if (auto* function = reinterpret_cast<Function*>(entry(name))) function(args...);
}
}  // namespace

void clearColor(float r, float g, float b, float a) {
    call<void(float, float, float, float)>("glClearColor", r, g, b, a);
}
void clear(unsigned mask) {
    call<void(unsigned)>("glClear", mask);
}
void matrixMode(unsigned mode) {
    call<void(unsigned)>("glMatrixMode", mode);
}
void loadIdentity() {
    call<void()>("glLoadIdentity");
}
void drawPixels(int width, int height, unsigned format, unsigned type, const void* pixels) {
    call<void(int, int, unsigned, unsigned, const void*)>("glDrawPixels", width, height, format,
                                                          type, pixels);
}
void flush() {
    call<void()>("glFlush");
}
}  // namespace gl::native

}  // namespace platform
