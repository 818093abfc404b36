// VelaWorkbench_BumpCapture: an image filter that turns the depth buffer of a finished frame into
// a grey image, the nearest depth black and the farthest white, to serve as a bump map of the
// rendered scene. The grey replaces the colour, the alpha, or both.
#include <cstdint>

#include "library/boundary.h"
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
    // A duplicated instance is the user's settings once more.
    void copyFrom(const BumpCaptureFilter& from) { BumpCaptureSettings::operator=(from); }
    void save(const SaveStream* out) const;
    void load(const LoadStream* in);
    void process(const FilterFrame& frame) const;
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
void stepAfter(int y, ProgressMonitor* monitor) {
    if (y % 10 == 0 && monitor != nullptr) monitor->step(monitor->data, 5);
}

void BumpCaptureFilter::process(const FilterFrame& frame) const {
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
                const std::uint8_t grey = greyOf(depths[x], range);
                unsigned char rgb[3] = {red[x], green[x], blue[x]};
                if (modifyRGB != 0) rgb[0] = rgb[1] = rgb[2] = grey;
                frame.setRGB(x, y, rgb);
                frame.setAlpha(x, y, modifyAlpha != 0 ? grey : alpha[x]);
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

const ImageFilterHandler bumpCaptureCallbacks = {BumpCapture::create,
                                                 BumpCapture::destroy,
                                                 BumpCapture::copy,
                                                 BumpCapture::load,
                                                 BumpCapture::save,
                                                 BumpCapture::process,
                                                 flags,
                                                 description};

}  // namespace

BumpCaptureSettings& bumpCaptureSettings(void* instance) {
    return *static_cast<BumpCaptureFilter*>(instance);
}

// ---- Activation: the only names that leave this file ------------------------------------------

int activateBumpCaptureHandler(int version, GlobalFunc* globalFunc, void* local,
                               void* /*serverData*/) {
    return activateHandler(acceptsExactly(2), version, globalFunc, local, &bumpCaptureCallbacks);
}
