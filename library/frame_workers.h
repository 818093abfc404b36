// An image filter's frame split between the platform's workers. Every call to the host stays on
// the calling thread: it fetches the rows before the work starts and writes the finished rows
// from the top, stepping the monitor as it goes, while the workers compute the rows below. Each
// row is computed by one worker alone, from the copy alone, so its bytes are the same for every
// number of workers.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "library/host_interface.h"
#include "library/scene_helpers.h"

// Values left as they are until written: a frame's buffers are written before they are read, so
// clearing them first would only cost a pass over the memory.
template <class Value>
class Unset {
public:
    explicit Unset(std::size_t count = 0)
        : values(count > 0 ? std::make_unique_for_overwrite<Value[]>(count) : nullptr),
          count(count) {}

    Value* data() { return values.get(); }
    const Value* data() const { return values.get(); }
    Value& operator[](std::size_t i) { return values[i]; }
    const Value& operator[](std::size_t i) const { return values[i]; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }

private:
    std::unique_ptr<Value[]> values;
    std::size_t count;
};

// A frame's rows cut into runs of a few rows, the unit a worker takes at a time, the workers
// that share them (the platform's count, but never more than there are runs), and what the runs
// make of each pixel: four bytes, a frame's rows one after the other.
class RowRuns {
public:
    RowRuns(int width, int height);
    // Runs of the given number of rows, at least 1.
    RowRuns(int width, int height, int rowsPerRun);

    int workers() const { return workerCount; }
    int rows() const { return rowsPerRun; }

    // compute(worker, first, end, out) makes rows first to end - 1 into out, the first pixel of
    // row first, on the worker numbered worker (0 is the calling thread); write(first, end, out)
    // gets each run on the calling thread once it is made, in order from the top. The calling
    // thread never waits for a worker: a run it comes to that a worker is still making it makes
    // again itself, so the workers' slices of time cannot hold the frame up, and a run must come
    // out the same whoever makes it. compute must not throw: its run would never be written.
    void run(const std::function<void(int worker, int first, int end, unsigned char* out)>& compute,
             const std::function<void(int first, int end, const unsigned char* out)>& write);

    // compute(worker, first, end) for every run once, in no order, on every worker.
    void forEach(const std::function<void(int worker, int first, int end)>& compute) const;

private:
    int first(int run) const { return run * rowsPerRun; }
    int end(int run) const { return first(run + 1) < height ? first(run + 1) : height; }
    unsigned char* pixels(Unset<unsigned char>& buffer, int y) {
        return buffer.data() + std::size_t(y) * std::size_t(width) * 4;
    }

    int width;
    int height;
    int rowsPerRun;
    int runCount;
    int workerCount;
    Unset<unsigned char> made;                   // every run's pixels
    Unset<unsigned char> again;                  // the run the calling thread makes again
    std::unique_ptr<std::atomic<int>[]> states;  // of each run while they are made
};

// The byte rows of a frame's red, green, blue and alpha buffers, and of its special buffer when
// asked for, copied plane by plane as the host gives them; a row the host cannot give all of is
// missing.
class FrameCopy {
public:
    FrameCopy(int width, int height, bool withSpecial);

    // Row y of each buffer, in the order red, green, blue, alpha, special.
    void fetchRow(const FilterFrame& frame, int y);
    // Every pixel of rows first to end - 1 that is not missing set through setRGB and setAlpha
    // from pixels, four bytes each from row first on; after each row that is a multiple of 10
    // the monitor, when there is one, steps.
    void writeRows(const FilterFrame& frame, int first, int end, const unsigned char* pixels,
                   int steps) const;

    bool has(int y) const { return present[std::size_t(y)] != 0; }
    std::size_t at(int x, int y) const { return std::size_t(y) * std::size_t(width) + x; }

    int width;
    int height;
    Unset<std::uint8_t> red, green, blue, alpha, special;  // only the rows present are set
    std::vector<std::uint8_t> present;

private:
    bool withSpecial;
};

// mapEveryPixel with the recolouring split between the workers: the same host calls (rows, the
// pixels set, the monitor's steps) in the same order of rows, and the same bytes. Each worker
// recolours with a copy of recolour of its own, so what a copy caches stays its own; recolour
// must not throw. A frame whose buffers cannot be had goes through mapEveryPixel on the calling
// thread.
template <SpecialRow special = SpecialRow::notRead, class Recolour>
void mapEveryPixelOnWorkers(const FilterFrame& frame, const Recolour& recolour) {
    constexpr bool readsSpecial = special == SpecialRow::read;
    const int width = frame.width > 0 ? frame.width : 0;
    const int height = frame.height > 0 ? frame.height : 0;
    struct Work {
        Work(int width, int height, const Recolour& recolour)
            : runs(width, height),
              copy(width, height, readsSpecial),
              recolours(std::size_t(runs.workers()), recolour) {}
        RowRuns runs;
        FrameCopy copy;
        std::vector<Recolour> recolours;
    };
    std::optional<Work> work;
    try {
        work.emplace(width, height, recolour);
    } catch (const std::bad_alloc&) {
        Recolour alone = recolour;
        mapEveryPixel<special>(frame, alone);
        return;
    }
    FrameCopy& copy = work->copy;
    ProgressMonitor* monitor = frame.monitor;
    if (monitor != nullptr) monitor->init(monitor->data, frame.height);
    for (int y = 0; y < height; ++y) copy.fetchRow(frame, y);
    work->runs.run(
        [&](int worker, int first, int end, unsigned char* out) {
            Recolour& own = work->recolours[std::size_t(worker)];
            for (int y = first; y < end; ++y) {
                if (!copy.has(y)) {
                    out += std::size_t(width) * 4;
                    continue;
                }
                for (std::size_t p = copy.at(0, y); p < copy.at(0, y + 1); ++p, out += 4) {
                    const unsigned char in[3] = {copy.red[p], copy.green[p], copy.blue[p]};
                    if constexpr (readsSpecial) {
                        own(in, copy.special[p], out);
                    } else {
                        own(in, out);
                    }
                    out[3] = copy.alpha[p];
                }
            }
        },
        [&](int first, int end, const unsigned char* pixels) {
            copy.writeRows(frame, first, end, pixels, 10);
        });
    if (monitor != nullptr) monitor->done(monitor->data);
}
