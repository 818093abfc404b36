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

// Runs the pixel filter over every pixel of source into output (resized to match source).
void runPixelFilter(const PixelFilterHandler& handler, void* instance, const FrameBuffers& source,
                    FrameBuffers& output, const FilterPassOptions& options, FilterPassLog& log);

// Runs the image filter's process once. The output starts cleared to zero, so what the filter did
// not write shows; withMonitor false hands the filter a frame without a monitor.
void runImageFilter(const ImageFilterHandler& handler, void* instance, const FrameBuffers& source,
                    FrameBuffers& output, double time, bool withMonitor,
                    const FilterPassOptions& options, FilterPassLog& log);
