// The stand-in host's filter passes over a shaded frame: a pixel filter's evaluate once per pixel,
// an image filter's process once per frame. The source buffers are never written; each pass
// writes its result to a separate output.
#pragma once

#include <string>
#include <vector>

#include "host/frame_buffers.h"
#include "library/host_interface.h"

struct FilterPassOptions {
    // A filter that reads a buffer its flags did not ask for gets nothing from it, and the read is
    // logged as an error; otherwise the host hands over every buffer it has.
    bool strictBuffers = false;
};

// What a pass saw that a test can check: monitor calls in order, and host-side errors (a
// coordinate outside the frame, a buffer not asked for, a monitor call out of order).
struct FilterPassLog {
    struct MonitorCall {
        enum Kind { init, step, done } kind;
        int value;  // the total for init, the steps for step, 0 for done
    };
    std::vector<MonitorCall> monitor;
    std::vector<std::string> errors;
};

// Runs the pixel filter over every pixel of source into output (resized to match source). The
// sample's x and y are the pixel's column and row as whole numbers; reads answer the source's
// values at that pixel, and write sets the output's. Output starts as a copy of source, so a
// pixel the filter does not write keeps its colour.
void runPixelFilter(const PixelFilterHandler& handler, void* instance, const FrameBuffers& source,
                    FrameBuffers& output, const FilterPassOptions& options, FilterPassLog& log);

// Runs the image filter's process once. The output's colour and alpha start cleared to zero, so
// what the filter did not write shows; its depth and special buffers are the source's. Rows are
// the host's own copies of one channel each, so the source stays as it was. A row outside the
// frame, of a buffer the host does not have, or refused in the strict mode answers a zeroed
// scratch row (never null, never part of the frame) and logs an error; so does a setRGB or
// setAlpha outside the frame, which writes nothing. withMonitor false hands the filter a frame
// without a monitor.
void runImageFilter(const ImageFilterHandler& handler, void* instance, const FrameBuffers& source,
                    FrameBuffers& output, double time, bool withMonitor,
                    const FilterPassOptions& options, FilterPassLog& log);
