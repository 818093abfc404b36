/*
 * Splits an image filter's frame into runs of rows shared among the platform's workers, and copies
 * the frame's byte rows so that workers never call the host. RowRuns fixes the run size and worker
 * count once. In run, workers 1 and up claim runs through a shared counter and a state per run,
 * while worker 0, the calling thread, walks the runs from the top and writes each one. FrameCopy's
 * fetchRow fills the copy before the runs start, and writeRows hands the finished pixels back to
 * the host.
 */
#include "library/frame_workers.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "library/platform/platform.h"

namespace {
// About this many pixels to a run: enough that taking a run costs nothing beside making it, few
// enough that the last runs keep every worker busy to the end.
constexpr int pixelsPerRun = 4096;
// Caps the rows per run for narrow frames: width 100 gives 4096/100 = 40, clamped to 16; width
// 1920 gives 2; width 5000 gives 0, clamped to 1.
constexpr int mostRowsPerRun = 16;
}  // namespace

// ---- Runs of rows ------------------------------------------------------------------------------

RowRuns::RowRuns(int width, int height)
    : RowRuns(width, height, std::clamp(pixelsPerRun / std::max(width, 1), 1, mostRowsPerRun)) {}

// runCount rounds up, so 1080 rows at 2 rows per run make 540 runs, and height 0 makes 0 runs and
// one worker; again holds one run and is only allocated when workers share the frame.
RowRuns::RowRuns(int width, int height, int rowsPerRun)
    : width(std::max(width, 0)),
      height(std::max(height, 0)),
      rowsPerRun(std::max(rowsPerRun, 1)),
      runCount((this->height + this->rowsPerRun - 1) / this->rowsPerRun),
      workerCount(std::max(1, std::min(platform::workerCount(), runCount))),
      made(std::size_t(this->width) * std::size_t(this->height) * 4),
      again(workerCount > 1 ? std::size_t(this->width) * std::size_t(this->rowsPerRun) * 4 : 0),
      states(new std::atomic<int>[std::size_t(runCount)]) {}

namespace {
// Each run is free, taken by whoever makes it first, then made; only a worker that took a run
// writes its pixels, and the calling thread reads them only once the run is made.
enum RunState : int { freeRun, takenRun, madeRun };
}  // namespace

void RowRuns::run(
    const std::function<void(int worker, int first, int end, unsigned char* out)>& compute,
    const std::function<void(int first, int end, const unsigned char* out)>& write) {
    // With one worker, each run is made straight into made and written, and no run state is
    // touched.
    if (workerCount <= 1) {
        for (int r = 0; r < runCount; ++r) {
            compute(0, first(r), end(r), pixels(made, first(r)));
            write(first(r), end(r), pixels(made, first(r)));
        }
        return;
    }
    std::atomic<int> next{0};
    // The states are reset on every call, so the same RowRuns can run again.
    for (int r = 0; r < runCount; ++r) states[std::size_t(r)].store(freeRun);
    const auto take = [&](int r) {
        int expected = freeRun;
        // Only one thread can move a run from free to taken; relaxed order is enough because the
        // pixels are published by the release store below.
        return states[std::size_t(r)].compare_exchange_strong(expected, takenRun,
                                                              std::memory_order_relaxed);
    };
    platform::runWorkers(workerCount, [&](int worker) {
        if (worker != 0) {
            for (int r; (r = next.fetch_add(1, std::memory_order_relaxed)) < runCount;) {
                // A run the calling thread has already taken is skipped.
                if (!take(r)) continue;
                compute(worker, first(r), end(r), pixels(made, first(r)));
                // Pairs with the acquire load below, so the calling thread sees this run's pixels.
                states[std::size_t(r)].store(madeRun, std::memory_order_release);
            }
            return;
        }
        for (int r = 0; r < runCount; ++r) {
            // If a worker is still making a run, the calling thread makes it again into again
            // instead of waiting, and that worker's bytes in made are never read.
            if (states[std::size_t(r)].load(std::memory_order_acquire) == madeRun) {
                write(first(r), end(r), pixels(made, first(r)));
            } else if (take(r)) {
                compute(0, first(r), end(r), pixels(made, first(r)));
                write(first(r), end(r), pixels(made, first(r)));
            } else {
                compute(0, first(r), end(r), again.data());
                write(first(r), end(r), again.data());
            }
        }
        // Pushing the counter to the end stops workers from taking runs whose output would go
        // unused.
        next.store(runCount, std::memory_order_relaxed);  // what is left is written already
    });
}

void RowRuns::forEach(const std::function<void(int worker, int first, int end)>& compute) const {
    std::atomic<int> next{0};
    platform::runWorkers(workerCount, [&](int worker) {
        for (int r; (r = next.fetch_add(1, std::memory_order_relaxed)) < runCount;)
            compute(worker, first(r), end(r));
    });
}

// ---- The frame's rows --------------------------------------------------------------------------

FrameCopy::FrameCopy(int width, int height, bool withSpecial)
    : width(std::max(width, 0)),
      height(std::max(height, 0)),
      red(std::size_t(this->width) * std::size_t(this->height)),
      green(red.size()),
      blue(red.size()),
      alpha(red.size()),
      special(withSpecial ? red.size() : 0),
      present(std::size_t(this->height)),
      withSpecial(withSpecial) {}

// A row is missing if any buffer asked for gives null; its planes stay unset.
void FrameCopy::fetchRow(const FilterFrame& frame, int y) {
    const int buffers[] = {bufferRed, bufferGreen, bufferBlue, bufferAlpha, bufferSpecial};
    Unset<std::uint8_t>* planes[] = {&red, &green, &blue, &alpha, &special};
    const int count = withSpecial ? 5 : 4;
    const unsigned char* rows[5] = {};
    bool all = true;
    for (int i = 0; i < count; ++i) {
        rows[i] = frame.row(buffers[i], y);
        all = all && rows[i] != nullptr;
    }
    present[std::size_t(y)] = all ? 1 : 0;
    // A zero-width row is still marked present.
    if (!all || width == 0) return;
    for (int i = 0; i < count; ++i)
        std::memcpy(planes[i]->data() + at(0, y), rows[i], std::size_t(width));
}

void FrameCopy::writeRows(const FilterFrame& frame, int first, int end, const unsigned char* pixels,
                          int steps) const {
    ProgressMonitor* monitor = frame.monitor;
    // pixels moves on a full row for every row, missing or not, matching the layout that compute
    // fills.
    for (int y = first; y < end; ++y, pixels += std::size_t(width) * 4) {
        if (has(y)) {
            for (int x = 0; x < width; ++x) {
                const unsigned char* pixel = pixels + std::size_t(x) * 4;
                frame.setRGB(x, y, pixel);
                frame.setAlpha(x, y, pixel[3]);
            }
        }
        // For rows 0 to 15, the monitor steps at rows 0 and 10.
        if (y % 10 == 0 && monitor != nullptr) monitor->step(monitor->data, steps);
    }
}
