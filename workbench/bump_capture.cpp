// VelaWorkbench_BumpCapture: an image filter that turns the depth buffer of a finished frame into
// a grey image, the nearest depth black and the farthest white, to serve as a bump map of the
// rendered scene. The grey replaces the colour, the alpha, or both.
#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <vector>

#include "library/boundary.h"
#include "library/frame_workers.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/settings_io.h"
#include "workbench/bump_capture.h"
#include "workbench/workbench.h"

namespace {

constexpr int optionsLength = 8;
constexpr int commentLength = 256;

// Depths beyond this are nothing hit. As a float: 1 299 990 052 864.
constexpr float depthLimit = 1.29999e12f;

// ---- Instance record --------------------------------------------------------------------------

class BumpCaptureFilter : public BumpCaptureSettings {
public:
    void save(const SaveStream* out) const;
    void load(const LoadStream* in);
    void process(const FilterFrame& frame) const;

private:
    void processOnThisThread(const FilterFrame& frame) const;
};

// ---- Settings block: save, then load, record for record ---------------------------------------

// "modifyRGB modifyAlpha" in a record of 8 bytes, then "//" and the comment in 256. The options
// are flags and go as 0 or 1, so the line always ends inside its 8 bytes.
void BumpCaptureFilter::save(const SaveStream* out) const {
    LineWriter line(out);
    line << (modifyRGB != 0) << (modifyAlpha != 0);
    line.send(optionsLength);
    line.comment(comment).send(commentLength);
}

// The options are read with the 8 bytes they were written in: a longer read would swallow the
// start of the comment's record in a binary stream.
void BumpCaptureFilter::load(const LoadStream* in) {
    LineReader line(in);
    line.next(optionsLength) >> modifyRGB >> modifyAlpha;
    if (!line.next(commentLength).ended()) comment = line.comment();
}

// ---- Algorithm: the depth range, then the grey of every pixel ---------------------------------

struct DepthRange {
    float nearest = depthLimit;
    float farthest = 0.0f;
};

// Only depths in (0, depthLimit) count; NaN is none.
void widen(DepthRange& range, const float* depths, int width) {
    for (int x = 0; x < width; ++x) {
        const float d = depths[x];
        if (!(d > 0.0f && d < depthLimit)) continue;
        if (d > range.farthest) range.farthest = d;
        if (d < range.nearest) range.nearest = d;
    }
}

// The low eight bits of the grey truncated, which is what a byte of the truncated int keeps;
// truncated in 64 bits, so that depths outside the range (0 or below, the limit itself) wrap as
// they would wherever an int holds them and stay defined where it does not.
std::uint8_t greyOf(float d, const DepthRange& range) {
    if (d > depthLimit || d != d) return 255;  // nothing hit
    if (range.farthest == range.nearest) return d < range.nearest ? 0 : 255;
    const float grey = (d - range.nearest) / (range.farthest - range.nearest) * 255.0f;
    if (!(grey > -9.2e18f && grey < 9.2e18f)) return grey > 0 ? 255 : 0;
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(grey));
}

// Each pass steps 5 after every tenth row, so the two together step 10.
constexpr int stepsPerPass = 5;
void stepAfter(int y, ProgressMonitor* monitor) {
    if (y % 10 == 0 && monitor != nullptr) monitor->step(monitor->data, stepsPerPass);
}

// The grey of every pixel with the source colour or alpha it keeps, four bytes a pixel.
void mapRow(const unsigned char* red, const unsigned char* green, const unsigned char* blue,
            const unsigned char* alpha, const float* depths, int width, const DepthRange& range,
            bool modifyRGB, bool modifyAlpha, unsigned char* out) {
    for (int x = 0; x < width; ++x, out += 4) {
        const std::uint8_t grey = greyOf(depths[x], range);
        out[0] = modifyRGB ? grey : red[x];
        out[1] = modifyRGB ? grey : green[x];
        out[2] = modifyRGB ? grey : blue[x];
        out[3] = modifyAlpha ? grey : alpha[x];
    }
}

// The frame's rows as the host gives them, with the depths of each pass.
struct BumpWork {
    BumpWork(int width, int height)
        : runs(width, height),
          copy(width, height, false),
          depths(std::size_t(copy.width) * std::size_t(copy.height)),
          ranges(std::size_t(runs.workers())) {}

    RowRuns runs;
    FrameCopy copy;
    Unset<float> depths;             // only the rows present are set
    std::vector<DepthRange> ranges;  // what each worker has seen
};

void BumpCaptureFilter::process(const FilterFrame& frame) const {
    std::optional<BumpWork> work;
    try {
        work.emplace(frame.width, frame.height);
    } catch (const std::bad_alloc&) {
        processOnThisThread(frame);
        return;
    }
    FrameCopy& copy = work->copy;
    const int width = copy.width, height = copy.height;
    const auto depthsOf = [&](int y) { return work->depths.data() + copy.at(0, y); };
    const auto fetchDepths = [&](int y) {
        const float* row = frame.floatRow(bufferDepth, y);
        if (row != nullptr) std::copy(row, row + width, depthsOf(y));
        return row != nullptr;
    };
    ProgressMonitor* monitor = frame.monitor;
    if (monitor != nullptr) monitor->init(monitor->data, frame.height);

    // The nearest and farthest depths are the same whichever rows each worker looks at.
    for (int y = 0; y < height; ++y) {
        copy.present[std::size_t(y)] = fetchDepths(y) ? 1 : 0;
        stepAfter(y, monitor);
    }
    work->runs.forEach([&](int worker, int first, int end) {
        for (int y = first; y < end; ++y) {
            if (copy.has(y)) widen(work->ranges[std::size_t(worker)], depthsOf(y), width);
        }
    });
    DepthRange range;
    for (const DepthRange& seen : work->ranges) {
        if (seen.farthest > range.farthest) range.farthest = seen.farthest;
        if (seen.nearest < range.nearest) range.nearest = seen.nearest;
    }

    for (int y = 0; y < height; ++y) {
        copy.fetchRow(frame, y);
        if (!fetchDepths(y)) copy.present[std::size_t(y)] = 0;
    }
    work->runs.run(
        [&](int, int first, int end, unsigned char* out) {
            for (int y = first; y < end; ++y, out += std::size_t(width) * 4) {
                if (!copy.has(y)) continue;
                const std::size_t p = copy.at(0, y);
                mapRow(copy.red.data() + p, copy.green.data() + p, copy.blue.data() + p,
                       copy.alpha.data() + p, depthsOf(y), width, range, modifyRGB != 0,
                       modifyAlpha != 0, out);
            }
        },
        [&](int first, int end, const unsigned char* pixels) {
            copy.writeRows(frame, first, end, pixels, stepsPerPass);
        });
    if (monitor != nullptr) monitor->done(monitor->data);
}

// The same passes with every host call and every pixel in turn, for a frame whose copy cannot be
// had.
void BumpCaptureFilter::processOnThisThread(const FilterFrame& frame) const {
    ProgressMonitor* monitor = frame.monitor;
    if (monitor != nullptr) monitor->init(monitor->data, frame.height);
    DepthRange range;
    for (int y = 0; y < frame.height; ++y) {
        const float* depths = frame.floatRow(bufferDepth, y);
        if (depths != nullptr) widen(range, depths, frame.width);
        stepAfter(y, monitor);
    }
    for (int y = 0; y < frame.height; ++y) {
        const unsigned char* red = frame.row(bufferRed, y);
        const unsigned char* green = frame.row(bufferGreen, y);
        const unsigned char* blue = frame.row(bufferBlue, y);
        const unsigned char* alpha = frame.row(bufferAlpha, y);
        const float* depths = frame.floatRow(bufferDepth, y);
        if (red != nullptr && green != nullptr && blue != nullptr && alpha != nullptr &&
            depths != nullptr) {
            for (int x = 0; x < frame.width; ++x) {
                unsigned char pixel[4];
                mapRow(red + x, green + x, blue + x, alpha + x, depths + x, 1, range,
                       modifyRGB != 0, modifyAlpha != 0, pixel);
                frame.setRGB(x, y, pixel);
                frame.setAlpha(x, y, pixel[3]);
            }
        }
        stepAfter(y, monitor);
    }
    if (monitor != nullptr) monitor->done(monitor->data);
}

// ---- Callbacks and their table ----------------------------------------------------------------

using BumpCapture = ImageFilterCallbacks<BumpCaptureFilter>;

// The depth buffer.
int flags(void*) {
    return filterKeepsDepth;
}
const char* description(void*) {
    return bumpCaptureDescription;
}

// Copy transfers nothing: the destination keeps its own settings.
const ImageFilterHandler bumpCaptureCallbacks = {
    BumpCapture::create, BumpCapture::destroy, nullCallback, BumpCapture::load,
    BumpCapture::save,   BumpCapture::process, flags,        description};

}  // namespace

BumpCaptureSettings& bumpCaptureSettings(void* instance) {
    return *static_cast<BumpCaptureFilter*>(instance);
}

// ---- Activation: the only names that leave this file ------------------------------------------

int activateBumpCaptureHandler(int version, GlobalFunc* globalFunc, void* local,
                               void* /*serverData*/) {
    return activateHandler(acceptsExactly(2), version, globalFunc, local, &bumpCaptureCallbacks);
}
