#include "host/filter_passes.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>

namespace {

// ---- The pass being run -----------------------------------------------------------------------

// The record functions take no context, so the pass they answer for is kept here. A pass begun
// while another runs saves the outer one and puts it back when it ends.
class Pass;
Pass* currentPass = nullptr;

// A filter in a loop can make an error per pixel; past this many the log only counts them.
constexpr std::size_t keptErrors = 1000;

enum class MonitorState { idle, started, finished };

class Pass {
public:
    Pass(const FrameBuffers& source, FrameBuffers& output, int flags,
         const FilterPassOptions& options, FilterPassLog& log)
        : source(source),
          output(output),
          flags(flags),
          options(options),
          log(log),
          previous(currentPass) {
        currentPass = this;
    }
    ~Pass() {
        if (dropped > 0) log.errors.push_back(std::to_string(dropped) + " further errors not kept");
        currentPass = previous;
    }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    // Null when a filter calls a record function it kept past its own call.
    static Pass* current() {
        if (currentPass == nullptr) {
            std::fprintf(stderr, "a filter called a frame function outside a filter pass\n");
        }
        return currentPass;
    }

    void error(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (log.errors.size() >= keptErrors) {
            ++dropped;
            return;
        }
        char text[256];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        log.errors.push_back(text);
    }

    // Whether the filter gets the buffer's values. In the strict mode a buffer its flags did not
    // ask for gives nothing, and the call is logged under the text that call() gives.
    template <class CallText>
    bool grants(int buffer, CallText&& call) {
        if (!options.strictBuffers) return true;
        const int needed = buffer == bufferDepth     ? filterKeepsDepth
                           : buffer == bufferSpecial ? filterKeepsSpecial
                                                     : 0;
        if ((flags & needed) == needed) return true;
        error("%s: buffer %d read, but the filter's flags 0x%x do not ask for it", call(), buffer,
              static_cast<unsigned>(flags));
        return false;
    }

    // The pixel filter's call as an error names it, "readBytes(32, 4) at pixel (1, 2)".
    const char* pixelCall(const char* function, int buffer, int count) {
        std::snprintf(callText, sizeof callText, "%s(%d, %d) at pixel (%d, %d)", function, buffer,
                      count, x, y);
        return callText;
    }

    // ---- Image filter rows --------------------------------------------------------------------

    // The host hands out planes of its own: rows of one channel each, which a filter may even
    // write to without touching the source frame.
    void splitIntoRows() {
        const std::size_t pixels = std::max<std::size_t>(source.rgba.size() / 4, 1);
        for (auto& plane : bytePlanes) plane.assign(pixels, 0);
        depthPlane.assign(pixels, 0.0f);
        for (std::size_t i = 0; i < source.rgba.size() / 4; ++i) {
            for (int channel = 0; channel < 4; ++channel) {
                bytePlanes[channel][i] = source.rgba[i * 4 + channel];
            }
            if (i < source.special.size()) bytePlanes[4][i] = source.special[i];
            if (i < source.depth.size()) depthPlane[i] = source.depth[i];
        }
        byteScratch.assign(std::max(source.width, 1), 0);
        floatScratch.assign(std::max(source.width, 1), 0.0f);
    }

    unsigned char* byteRow(int buffer, int row) {
        std::vector<std::uint8_t>* plane = nullptr;
        if (buffer >= bufferRed && buffer <= bufferAlpha) plane = &bytePlanes[buffer - bufferRed];
        if (buffer == bufferSpecial) plane = &bytePlanes[4];
        return handOut("row", "byte", buffer, row, plane, byteScratch);
    }

    float* floatRow(int buffer, int row) {
        return handOut("floatRow", "float", buffer, row,
                       buffer == bufferDepth ? &depthPlane : nullptr, floatScratch);
    }

    bool pixelInFrame(const char* call, int px, int py) {
        if (output.contains(px, py)) return true;
        error("%s(%d, %d): outside the %d x %d frame", call, px, py, output.width, output.height);
        return false;
    }

    // ---- Progress monitor ---------------------------------------------------------------------

    void monitorCall(void* data, FilterPassLog::MonitorCall::Kind kind, int value) {
        static const char* const names[] = {"init", "step", "done"};
        log.monitor.push_back({kind, value});
        if (data != this)
            error("monitor %s: called with a data word that is not the monitor's", names[kind]);
        if (monitorState == MonitorState::finished) {
            error("monitor %s: called after done", names[kind]);
        } else if (kind == FilterPassLog::MonitorCall::init) {
            if (monitorState == MonitorState::started) error("monitor init: called twice");
            monitorState = MonitorState::started;
        } else if (monitorState == MonitorState::idle) {
            error("monitor %s: called before init", names[kind]);
        }
        if (kind == FilterPassLog::MonitorCall::done) monitorState = MonitorState::finished;
    }

    const FrameBuffers& source;
    FrameBuffers& output;
    const int flags;
    int x = 0;  // the pixel being evaluated
    int y = 0;

private:
    // The row of a plane, or the scratch row and an error for a plane the host does not have, a
    // row outside the frame or a buffer refused.
    template <class Value>
    Value* handOut(const char* function, const char* kind, int buffer, int row,
                   std::vector<Value>* plane, std::vector<Value>& scratchRow) {
        char call[64];
        std::snprintf(call, sizeof call, "%s(%d, %d)", function, buffer, row);
        if (plane == nullptr) {
            error("%s: there is no %s buffer %d", call, kind, buffer);
        } else if (row < 0 || row >= source.height) {
            error("%s: y outside the %d x %d frame", call, source.width, source.height);
        } else if (grants(buffer, [&] { return call; })) {
            return plane->data() + std::size_t(row) * source.width;
        }
        return scratch(scratchRow);
    }

    // A row that answers a bad request: zeros again at every hand-out, never part of a frame.
    template <class Value>
    static Value* scratch(std::vector<Value>& row) {
        std::fill(row.begin(), row.end(), Value{});
        return row.data();
    }

    const FilterPassOptions& options;
    FilterPassLog& log;
    Pass* const previous;
    std::size_t dropped = 0;
    char callText[96] = {};
    MonitorState monitorState = MonitorState::idle;
    std::vector<std::uint8_t> bytePlanes[5];  // red, green, blue, alpha, special
    std::vector<float> depthPlane;
    std::vector<std::uint8_t> byteScratch;
    std::vector<float> floatScratch;
};

// ---- Pixel sample functions -------------------------------------------------------------------

// A read of the pixel being evaluated. Its text is made only for an error: reads come once or
// twice per pixel, and most passes log nothing.
struct PixelRead {
    const char* function;
    int buffer;
    int count;
    Pass* pass = nullptr;

    const char* operator()() const { return pass->pixelCall(function, buffer, count); }
};

// The pass a read answers to; null when there is no pass or nowhere to read into.
Pass* readingPass(PixelRead& call, const void* out) {
    call.pass = Pass::current();
    if (call.pass == nullptr) return nullptr;
    if (out != nullptr && call.count >= 1) return call.pass;
    call.pass->error("%s: no room to read into", call());
    return nullptr;
}

void readBytes(int buffer, int count, unsigned char* out) {
    PixelRead call{"readBytes", buffer, count};
    Pass* pass = readingPass(call, out);
    if (pass == nullptr) return;
    const bool colour = buffer >= bufferRed && buffer <= bufferAlpha;
    if (!colour && buffer != bufferSpecial) {
        pass->error("%s: there is no byte buffer %d", call(), buffer);
        return;
    }
    // Buffers 32 to 35 lie one after the other; the special buffer stands alone.
    const int last = colour ? bufferAlpha : bufferSpecial;
    if (buffer + count - 1 > last) {
        pass->error("%s: reads past buffer %d", call(), last);
        return;
    }
    if (!pass->grants(buffer, call)) {
        std::fill(out, out + count, 0);
        return;
    }
    const FrameBuffers& source = pass->source;
    const std::size_t index = source.index(pass->x, pass->y);
    if (!colour) {
        out[0] = source.special[index];
        return;
    }
    std::copy_n(source.pixel(pass->x, pass->y) + (buffer - bufferRed), count, out);
}

void readFloats(int buffer, int count, float* out) {
    PixelRead call{"readFloats", buffer, count};
    Pass* pass = readingPass(call, out);
    if (pass == nullptr) return;
    if (buffer != bufferDepth || count != 1) {
        pass->error("%s: the only float buffer is 12, one value per pixel", call());
        return;
    }
    if (!pass->grants(buffer, call)) {
        out[0] = 0.0f;
        return;
    }
    out[0] = pass->source.depth[pass->source.index(pass->x, pass->y)];
}

void writePixel(const unsigned char rgba[4]) {
    Pass* pass = Pass::current();
    if (pass == nullptr) return;
    if (rgba == nullptr) {
        pass->error("write at pixel (%d, %d): no colour given", pass->x, pass->y);
        return;
    }
    std::copy_n(rgba, 4, pass->output.pixel(pass->x, pass->y));
}

// ---- Filter frame functions -------------------------------------------------------------------

unsigned char* frameRow(int buffer, int y) {
    Pass* pass = Pass::current();
    return pass != nullptr ? pass->byteRow(buffer, y) : nullptr;
}

float* frameFloatRow(int buffer, int y) {
    Pass* pass = Pass::current();
    return pass != nullptr ? pass->floatRow(buffer, y) : nullptr;
}

void setRGB(int x, int y, const unsigned char rgb[3]) {
    Pass* pass = Pass::current();
    if (pass == nullptr || !pass->pixelInFrame("setRGB", x, y)) return;
    if (rgb == nullptr) {
        pass->error("setRGB(%d, %d): no colour given", x, y);
        return;
    }
    std::copy_n(rgb, 3, pass->output.pixel(x, y));
}

void setAlpha(int x, int y, unsigned char alpha) {
    Pass* pass = Pass::current();
    if (pass == nullptr || !pass->pixelInFrame("setAlpha", x, y)) return;
    pass->output.pixel(x, y)[3] = alpha;
}

void monitorInit(void* data, int totalSteps) {
    if (Pass* pass = Pass::current()) {
        pass->monitorCall(data, FilterPassLog::MonitorCall::init, totalSteps);
    }
}

void monitorStep(void* data, int steps) {
    if (Pass* pass = Pass::current())
        pass->monitorCall(data, FilterPassLog::MonitorCall::step, steps);
}

void monitorDone(void* data) {
    if (Pass* pass = Pass::current()) pass->monitorCall(data, FilterPassLog::MonitorCall::done, 0);
}

int filterFlags(int (*flags)(void*), void* instance) {
    return flags != nullptr ? flags(instance) : 0;
}

}  // namespace

void runPixelFilter(const PixelFilterHandler& handler, void* instance, const FrameBuffers& source,
                    FrameBuffers& output, const FilterPassOptions& options, FilterPassLog& log) {
    // Built apart, so that output may even be the source itself.
    FrameBuffers result = source;
    if (handler.evaluate == nullptr) {
        log.errors.push_back("the pixel filter has no evaluate callback");
    } else {
        Pass pass(source, result, filterFlags(handler.flags, instance), options, log);
        for (int y = 0; y < source.height; ++y) {
            for (int x = 0; x < source.width; ++x) {
                pass.x = x;
                pass.y = y;
                const PixelSample sample{double(x), double(y), readBytes, readFloats, writePixel};
                handler.evaluate(instance, &sample);
            }
        }
    }
    output = std::move(result);
}

void runImageFilter(const ImageFilterHandler& handler, void* instance, const FrameBuffers& source,
                    FrameBuffers& output, double time, bool withMonitor,
                    const FilterPassOptions& options, FilterPassLog& log) {
    FrameBuffers result(source.width, source.height);
    // An image filter writes colour and alpha only; the other buffers pass on as they were.
    result.depth = source.depth;
    result.special = source.special;
    if (handler.process == nullptr) {
        log.errors.push_back("the image filter has no process callback");
    } else {
        Pass pass(source, result, filterFlags(handler.flags, instance), options, log);
        pass.splitIntoRows();
        ProgressMonitor monitor{&pass, monitorInit, monitorStep, monitorDone};
        FilterFrame frame{};
        frame.width = source.width;
        frame.height = source.height;
        frame.time = time;
        frame.row = frameRow;
        frame.floatRow = frameFloatRow;
        frame.setRGB = setRGB;
        frame.setAlpha = setAlpha;
        frame.monitor = withMonitor ? &monitor : nullptr;
        handler.process(instance, &frame);
    }
    output = std::move(result);
}
