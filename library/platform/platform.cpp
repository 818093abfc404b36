// What the two sides share: each call a test may watch goes to the system's own unless a test
// has put its own in.
#include "library/platform/platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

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

int workerCount() {
    if (const char* forced = std::getenv("VELA_WORKERS")) {
        char* end = nullptr;
        errno = 0;
        const long count = std::strtol(forced, &end, 10);
        if (end != forced && *end == '\0' && errno == 0 && count >= 1 && count <= 1024)
            return static_cast<int>(count);
    }
    const int processors = processorCount();
    return processors >= 1 ? processors : 1;
}

bool wideVectors() {
    const char* forced = std::getenv("VELA_WIDE_VECTORS");
    if (forced != nullptr && std::strcmp(forced, "0") == 0) return false;
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

namespace {
struct Worker {
    const std::function<void(int)>* work;
    int index;
    std::exception_ptr failure;
    void* thread = nullptr;
};

void runWorker(Worker& worker) {
    try {
        (*worker.work)(worker.index);
    } catch (...) {
        worker.failure = std::current_exception();
    }
}

void workerEntry(void* argument) {
    runWorker(*static_cast<Worker*>(argument));
}
}  // namespace

void runWorkers(int count, const std::function<void(int)>& work) {
    if (count <= 0) return;
    std::vector<Worker> workers(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) workers[std::size_t(i)] = {&work, i, nullptr, nullptr};
    for (int i = 1; i < count; ++i) {
        workers[std::size_t(i)].thread = startThread(workerEntry, &workers[std::size_t(i)]);
    }
    runWorker(workers[0]);
    for (int i = 1; i < count; ++i) {
        Worker& worker = workers[std::size_t(i)];
        if (worker.thread != nullptr) {
            joinThread(worker.thread);
        } else {
            runWorker(worker);
        }
    }
    for (const Worker& worker : workers) {
        if (worker.failure) std::rethrow_exception(worker.failure);
    }
}

}  // namespace platform
