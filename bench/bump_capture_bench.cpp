// VelaWorkbench_BumpCapture's process on a 1920 x 1080 frame with depths, against the floor, the
// image pass-through on the same frame: both through the stand-in host's image-filter pass, so
// the ratio is what the depth's two passes cost over a pass that only copies.
#include <benchmark/benchmark.h>

#include "bench/frame_heap.h"
#include "bench/image_filter_bench.h"
#include "bench/ratio_reporter.h"

namespace {

constexpr int frameWidth = benchFrameWidth;
constexpr int frameHeight = benchFrameHeight;

// A floor receding towards the top, an object nearer in the middle, the sky beyond the limit.
FrameBuffers depthFrame() {
    FrameBuffers frame(frameWidth, frameHeight);
    for (int y = 0; y < frameHeight; ++y) {
        for (int x = 0; x < frameWidth; ++x) {
            std::uint8_t* pixel = frame.pixel(x, y);
            pixel[0] = std::uint8_t(x % 256);
            pixel[1] = std::uint8_t(y % 256);
            pixel[2] = std::uint8_t((x + y) % 256);
            pixel[3] = 255;
            const float floor = 2.0f + 4000.0f / float(y + 1);
            const int dx = x - frameWidth / 2, dy = y - frameHeight / 2;
            const bool object = dx * dx + dy * dy < 200 * 200;
            frame.depth[frame.index(x, y)] = y < frameHeight / 4 ? 2e12f : object ? 3.0f : floor;
        }
    }
    return frame;
}

const FrameBuffers& sourceFrame() {
    static const FrameBuffers frame = depthFrame();
    return frame;
}

void imagePassThrough(benchmark::State& state) {
    FrameBuffers output;
    runImageFilterPass(state, passThroughFilter(), nullptr, sourceFrame(), output);
}
BENCHMARK(imagePassThrough)->Unit(benchmark::kMillisecond);

void bumpCaptureProcess(benchmark::State& state) {
    StandInHost host;
    ModuleImageFilter bump("VelaWorkbench", "VelaWorkbench_BumpCapture");
    if (!bump.ready()) {
        state.SkipWithError("VelaWorkbench_BumpCapture did not activate");
        return;
    }
    FrameBuffers output;
    runImageFilterPass(state, bump.handler, bump.instance, sourceFrame(), output);
}
BENCHMARK(bumpCaptureProcess)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    keepFreedFramesInTheHeap();
    sourceFrame();  // made before the clock runs
    return runWithRatio(argc, argv, "imagePassThrough", "pass-through", "bumpCaptureProcess",
                        "Bump Capture");
}
