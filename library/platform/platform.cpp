// What the two sides share: each call a test may watch goes to the system's own unless a test
// has put its own in.
#include "library/platform/platform.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

namespace platform {

namespace {
// Null means the shell's own open is used; only replaceShellOpen sets it.
ShellOpenFunc* replacement = nullptr;
void (*replacedSleep)(int milliseconds) = nullptr;
}  // namespace

void replaceShellOpen(ShellOpenFunc* open) {
    replacement = open;
}

bool openDocument(const char* path) {
    if (path == nullptr) return false;
    // When a replacement is set it takes every open, so a test never reaches the system's shell.
    const std::intptr_t answer = replacement != nullptr ? replacement(path) : shellOpen(path);
    return answer > 32;  // 32 and below are the shell's failures
}

void replaceSleep(void (*replacement)(int milliseconds)) {
    replacedSleep = replacement;
}

void sleepAlertable(int milliseconds) {
    // The replacement takes the whole sleep; the native sleep is not also called.
    replacedSleep != nullptr ? replacedSleep(milliseconds) : native::sleepAlertable(milliseconds);
}

namespace gl {

namespace {
// Null sends every call below to native. Only the pointer is kept, so the table it points at must
// stay alive while it is set.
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
        // Taken only when the whole string is a base-10 number from 1 to 1024. "8" gives 8, while
        // "8x", "", "0" or a value too large for long fall back to the processor count.
        if (end != forced && *end == '\0' && errno == 0 && count >= 1 && count <= 1024)
            return static_cast<int>(count);
    }
    const int processors = processorCount();
    // processorCount can come back as 0, or -1 when sysconf fails, so at least one worker is kept.
    return processors >= 1 ? processors : 1;
}

bool wideVectors() {
    const char* forced = std::getenv("VELA_WIDE_VECTORS");
    // Only the exact string "0" turns wide vectors off; any other value leaves the answer to the
    // processor.
    if (forced != nullptr && std::strcmp(forced, "0") == 0) return false;
#if defined(__x86_64__) || defined(__i386__)
    // Asked at run time, so one build serves processors with and without AVX2.
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

namespace {
// One worker's share of a call: the shared work, the index passed to it, the exception it threw if
// any, and the thread started for it when it runs on a thread of its own.
struct Worker {
    const std::function<void(int)>* work;
    int index;
    std::exception_ptr failure;
    void* thread = nullptr;
};

void runWorker(Worker& worker) {
    // Everything is caught, so no exception crosses a thread's entry; runWorkers throws it again
    // on the calling thread once all have finished.
    try {
        (*worker.work)(worker.index);
    } catch (...) {
        worker.failure = std::current_exception();
    }
}

void workerEntry(void* argument) {
    runWorker(*static_cast<Worker*>(argument));
}

// One waiting thread: a post on start hands it job, or with no job ends it.
struct PoolThread {
    void* start = nullptr;
    void* thread = nullptr;
    Worker* job = nullptr;
};

// The waiting threads of this module, started as calls first need them. Only the call that holds
// busy hands them work; each posts done when its job has finished.
class WorkerPool {
public:
    ~WorkerPool() {
        if (joinsAtUnload()) stop();
    }

    // Only one call may use the pool at a time. The first to flip busy from false wins; any other
    // gets false. The acquire here pairs with the release in release(), so the next holder sees
    // the threads vector as the last one left it.
    bool take() {
        bool expected = false;
        return busy.compare_exchange_strong(expected, true, std::memory_order_acquire);
    }
    void release() { busy.store(false, std::memory_order_release); }

    // At most count threads, as many as could be had.
    int threadsFor(int count) {
        // The done semaphore is made on first need. Without it no pool thread could report back,
        // so none is used.
        if (done == nullptr && (done = createSemaphore()) == nullptr) return 0;
        try {
            // Reserving first means push_back below cannot throw, so a thread once started is
            // never left unrecorded. If reserving fails, only the threads already there are used.
            threads.reserve(std::size_t(count));  // a started thread is always recorded
        } catch (const std::bad_alloc&) {
            return std::min(count, int(threads.size()));
        }
        // Threads already there are reused, and new ones are added only up to count: with 2 kept
        // and count 5, 3 more start. A failed allocation, semaphore or thread stops the growth,
        // and the caller gets what exists.
        while (int(threads.size()) < count) {
            auto* waiting = new (std::nothrow) PoolThread;
            if (waiting == nullptr) break;
            waiting->start = createSemaphore();
            if (waiting->start != nullptr) waiting->thread = startThread(poolEntry, waiting);
            if (waiting->thread == nullptr) {
                if (waiting->start != nullptr) destroySemaphore(waiting->start);
                delete waiting;
                break;
            }
            threads.push_back(waiting);
        }
        return std::min(count, int(threads.size()));
    }

    void hand(int thread, Worker& job) {
        // The job is written before the post, so the thread sees it once its wait returns.
        threads[std::size_t(thread)]->job = &job;
        postSemaphore(threads[std::size_t(thread)]->start);
    }
    void awaitJobs(int count) {
        // One wait per handed job, since each pool thread posts done once per job it finishes.
        for (int i = 0; i < count; ++i) waitSemaphore(done);
    }

    void stop() {
        if (!take()) return;  // a call is running: its threads are still needed
        for (PoolThread* waiting : threads) {
            // A null job after the post makes poolEntry return, so the join below can end.
            waiting->job = nullptr;
            postSemaphore(waiting->start);
            joinThread(waiting->thread);
            destroySemaphore(waiting->start);
            delete waiting;
        }
        threads.clear();
        if (done != nullptr) destroySemaphore(done);
        done = nullptr;
        release();
    }

private:
    static void poolEntry(void* argument);

    std::atomic<bool> busy{false};
    std::vector<PoolThread*> threads;
    void* done = nullptr;
};

WorkerPool& pool() {
    // Built on first use; its destructor at unload stops the threads only where joinsAtUnload
    // allows.
    static WorkerPool threads;
    return threads;
}

void WorkerPool::poolEntry(void* argument) {
    auto& waiting = *static_cast<PoolThread*>(argument);
    for (;;) {
        waitSemaphore(waiting.start);
        // A null job is the stop signal from stop().
        if (waiting.job == nullptr) return;
        runWorker(*waiting.job);
        // Posted only after the job has run, so awaitJobs cannot return while its work is still
        // going.
        postSemaphore(pool().done);
    }
}

// Each worker but the first on a thread started for this call alone.
void runOnNewThreads(std::vector<Worker>& workers) {
    const int count = int(workers.size());
    // Every thread is started before worker 0 runs, so they overlap with it.
    for (int i = 1; i < count; ++i) {
        workers[std::size_t(i)].thread = startThread(workerEntry, &workers[std::size_t(i)]);
    }
    runWorker(workers[0]);
    for (int i = 1; i < count; ++i) {
        Worker& worker = workers[std::size_t(i)];
        // A worker whose thread failed to start runs here, in index order among the joins.
        if (worker.thread != nullptr) {
            joinThread(worker.thread);
        } else {
            runWorker(worker);
        }
    }
}
}  // namespace

void runWorkers(int count, const std::function<void(int)>& work) {
    if (count <= 0) return;
    // The vector is never resized after this, so the worker addresses handed to threads stay valid
    // until every worker has finished.
    std::vector<Worker> workers(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) workers[std::size_t(i)] = {&work, i, nullptr, nullptr};
    WorkerPool& threads = pool();
    // The pool is passed over with a single worker, or while another call holds it.
    if (count > 1 && threads.take()) {
        const int waiting = threads.threadsFor(count - 1);
        // Pool thread i takes worker i + 1. With count 4 and 2 threads to be had, the threads run
        // workers 1 and 2, and worker 3 runs here after worker 0.
        for (int i = 0; i < waiting; ++i) threads.hand(i, workers[std::size_t(i) + 1]);
        runWorker(workers[0]);
        for (int i = waiting + 1; i < count; ++i) runWorker(workers[std::size_t(i)]);
        // Waits for just the handed jobs before releasing the pool, so the next call finds every
        // pool thread idle again.
        threads.awaitJobs(waiting);
        threads.release();
    } else {
        runOnNewThreads(workers);
    }
    // Only the first failure in index order is thrown again; any later ones are dropped.
    for (const Worker& worker : workers) {
        if (worker.failure) std::rethrow_exception(worker.failure);
    }
}

void stopWorkers() {
    pool().stop();
}

}  // namespace platform
