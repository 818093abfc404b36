// The Glare filter on a 1920 x 1080 frame with about 2 % bright pixels, at each quality: the
// built module through the stand-in host's image-filter pass, as a multiple of the pass-through
// of the same frame, and beside it a straightforward filter that spreads with the plain loops
// (every offset of the square, every target tested against the frame, the kernel computed
// element by element). Both must give the same bytes; a difference ends that run with an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/frame_heap.h"
#include "bench/ratio_reporter.h"
#include "host/filter_passes.h"
#include "host/loader.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "library/curves.h"
#include "library/scene_helpers.h"
#include "library/small_math.h"

namespace {

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
constexpr char qualityNames[][8] = {"Fastest", "Faster", "Average", "Better", "Best"};

// A dim gradient with one pixel in 50 bright, its brightest channel from 160 to 255.
FrameBuffers benchFrame() {
    FrameBuffers frame(frameWidth, frameHeight);
    std::uint32_t state = 12345;
    const auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 16; };
    for (int y = 0; y < frameHeight; ++y) {
        for (int x = 0; x < frameWidth; ++x) {
            std::uint8_t* p = frame.pixel(x, y);
            const bool bright = next() % 50 == 0;
            const int base = bright ? 160 + int(next() % 96) : (x + y) % 110;
            p[0] = std::uint8_t(base);
            p[1] = std::uint8_t(bright ? next() % (base + 1) : base / 2);
            p[2] = std::uint8_t(bright ? next() % (base + 1) : (x * 7) % 90);
            p[3] = 255;
        }
    }
    return frame;
}

const FrameBuffers& sourceFrame() {
    static const FrameBuffers frame = benchFrame();
    return frame;
}

FrameBuffers runFilter(const ImageFilterHandler& handler, void* instance) {
    FrameBuffers output;
    FilterPassLog log;
    runImageFilter(handler, instance, sourceFrame(), output, 0.0, true, {}, log);
    return output;
}

// ---- The pass-through, the yardstick ------------------------------------------------------------

void passThroughProcess(void*, const FilterFrame* frame) {
    passThroughImage(frame);
}

const ImageFilterHandler& passThroughHandler() {
    static const ImageFilterHandler handler = [] {
        ImageFilterHandler h{};
        h.process = passThroughProcess;
        return h;
    }();
    return handler;
}

// The fastest of a few pass-throughs of the frame, in seconds.
double passThroughSeconds() {
    static const double seconds = [] {
        double best = 1e30;
        for (int i = 0; i < 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(runFilter(passThroughHandler(), nullptr));
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count());
        }
        return best;
    }();
    return seconds;
}

// ---- The straightforward filter ---------------------------------------------------------------
// Default settings but the quality: spread 1, no streaks, no specified surfaces, no overlay.

struct Straightforward {
    int quality;
    float spread = 1.0f;
};

constexpr double thresholds[] = {0.9, 0.8, 0.7, 0.6, 0.5};
constexpr double cutoffs[] = {0.00031, 0.0001, 0.000031, 0.00001, 0.00001};
constexpr float byteToUnit = 0.003921569f;

struct Pixel {
    float r, g, b, a;
};

void straightforwardProcess(void* instance, const FilterFrame* frame) {
    const Straightforward& glare = *static_cast<const Straightforward*>(instance);
    const int width = frame->width, height = frame->height;
    ProgressMonitor* monitor = frame->monitor;
    const auto step = [&](int y, int k) {
        if (y % 10 == 0 && monitor != nullptr) monitor->step(monitor->data, k);
    };
    if (monitor != nullptr) monitor->init(monitor->data, height);
    std::vector<Pixel> source(std::size_t(width) * height), destination(source.size());
    const double threshold = thresholds[glare.quality];
    float cutoff = static_cast<float>(cutoffs[glare.quality]);
    const auto reach = [&](float m) {
        return std::pow((gammaDecode(&cutoff) / m) / 0.0006, 1 / -2.3) * glare.spread;
    };
    const auto brightness = [](const Pixel& p) { return std::max({p.r, p.g, p.b}); };

    for (int y = 0; y < height; ++y) {
        const unsigned char* rows[4];
        for (int c = 0; c < 4; ++c) rows[c] = frame->row(bufferRed + c, y);
        for (int x = 0; x < width; ++x) {
            Pixel& p = source[std::size_t(y) * width + x];
            p = {rows[0][x] * byteToUnit, rows[1][x] * byteToUnit, rows[2][x] * byteToUnit,
                 rows[3][x] * byteToUnit};
            destination[std::size_t(y) * width + x] = {0, 0, 0, p.a};
        }
        step(y, 1);
    }

    float best = static_cast<float>(threshold);
    int n = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float m = brightness(source[std::size_t(y) * width + x]);
            if (m > best && m > threshold) {
                best = m;
                n = static_cast<int>(std::min(reach(m), double(std::min(width, height))));
            }
        }
        step(y, 1);
    }
    n = std::min({n, width, height});

    const int side = 2 * n;
    std::vector<float> kernel(std::size_t(side) * side);
    for (int dx = -n; dx < n; ++dx) {
        for (int dy = -n; dy < n; ++dy) {
            float k = 1.0f;
            if (dx != 0 || dy != 0) {
                const double d = std::sqrt(double(dx * dx + dy * dy));
                float unencoded = static_cast<float>(0.0006 * std::pow(d / glare.spread, -2.3));
                k = static_cast<float>(gammaEncode(&unencoded));
            }
            kernel[std::size_t(dy + n) * side + (dx + n)] = k;
        }
    }

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Pixel& s = source[std::size_t(y) * width + x];
            const float m = brightness(s);
            const int r = m > threshold ? std::min(n - 1, static_cast<int>(reach(m))) : 0;
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    const int tx = x + dx, ty = y + dy;
                    if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
                    const float k = kernel[std::size_t(dy + n) * side + (dx + n)];
                    Pixel& t = destination[std::size_t(ty) * width + tx];
                    t.r += k * s.r;
                    t.g += k * s.g;
                    t.b += k * s.b;
                }
            }
        }
        step(y, 7);
    }

    const auto toByte = [](float v) {
        return static_cast<unsigned char>(static_cast<int>(clamp(v * 255, 0, 255)));
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Pixel& p = destination[std::size_t(y) * width + x];
            const unsigned char rgb[3] = {toByte(p.r), toByte(p.g), toByte(p.b)};
            frame->setRGB(x, y, rgb);
            frame->setAlpha(x, y, toByte(std::max({p.a, p.r, p.g, p.b})));
        }
        step(y, 1);
    }
    if (monitor != nullptr) monitor->done(monitor->data);
}

// ---- The module -------------------------------------------------------------------------------

class GlareModule {
public:
    explicit GlareModule(int quality) {
        HandlerTable table;
        std::memset(&table, 0, sizeof table);
        module.activate(imageFilterHandlerClass, "VelaLight_Glare", 2, StandInHost::globalFunc(),
                        &table);
        handler = table.imageFilter;
        instance = handler.create();
        TextLoadStream block({std::to_string(quality) + " 0 0 0 1 1 0.75", "//", "//", "0 0 0"});
        handler.load(instance, block.record());
    }
    ~GlareModule() { handler.destroy(instance); }

    Module module{"VelaLight"};
    ImageFilterHandler handler{};
    void* instance = nullptr;
};

StandInHost& host() {
    static StandInHost standIn;
    return standIn;
}

// The module's bytes at each quality, for the straightforward filter to match.
std::map<int, std::vector<std::uint8_t>>& moduleBytes() {
    static std::map<int, std::vector<std::uint8_t>> bytes;
    return bytes;
}

void reportPerPassThrough(benchmark::State& state, double seconds) {
    state.counters["x_pass_through"] = seconds / double(state.iterations()) / passThroughSeconds();
    state.SetLabel(qualityNames[state.range(0)]);
}

// The yardstick timed as a benchmark of its own, for the ratio of the Fastest quality to it.
void imagePassThrough(benchmark::State& state) {
    host();
    for (auto _ : state) benchmark::DoNotOptimize(runFilter(passThroughHandler(), nullptr));
}
BENCHMARK(imagePassThrough)->Unit(benchmark::kMillisecond)->UseRealTime();

void glareModule(benchmark::State& state) {
    host();
    const int quality = int(state.range(0));
    GlareModule glare(quality);
    passThroughSeconds();
    FrameBuffers output;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        output = runFilter(glare.handler, glare.instance);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    moduleBytes()[quality] = output.rgba;
    reportPerPassThrough(state, seconds);
}
BENCHMARK(glareModule)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

void glareStraightforward(benchmark::State& state) {
    host();
    const int quality = int(state.range(0));
    Straightforward glare{quality};
    ImageFilterHandler handler{};
    handler.process = straightforwardProcess;
    passThroughSeconds();
    FrameBuffers output;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        output = runFilter(handler, &glare);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    reportPerPassThrough(state, seconds);
    if (moduleBytes().count(quality) == 0) {
        state.SkipWithError("the module's run at this quality is missing");
    } else if (moduleBytes()[quality] != output.rgba) {
        state.SkipWithError("the module's bytes differ from the straightforward filter's");
    }
    state.counters["same_bytes"] = moduleBytes()[quality] == output.rgba ? 1 : 0;
}
BENCHMARK(glareStraightforward)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    keepFreedFramesInTheHeap();
    return runWithRatios(argc, argv,
                         {{"imagePassThrough/real_time", "pass-through", "glareModule/0/real_time",
                           "Glare, Fastest"},
                          {"glareStraightforward/3/real_time", "plain loops at Better",
                           "glareModule/3/real_time", "Glare, Better"},
                          {"glareStraightforward/4/real_time", "plain loops at Best",
                           "glareModule/4/real_time", "Glare, Best"}});
}
