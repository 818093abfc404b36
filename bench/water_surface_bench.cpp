// The crossing list's add and find, in ns, with one and eight records for the pixel; and
// VelaWater_WaterSurface in the pool demo at 640 x 480 against the same pool with the water a
// plainly transparent surface, so the ratio is what the shader's own rays add to a frame.
#include <benchmark/benchmark.h>

#include "bench/demo_render.h"
#include "bench/ratio_reporter.h"
#include "water/crossing_list.h"

namespace {

// ---- The crossing list ------------------------------------------------------------------------

const double direction[3] = {0.3, -0.9, 0.1};
const double origin[3] = {1, 0, 2};

// A pixel's records at positions 0, 1, ..., count - 1 along x.
void fillPixel(int x, int count) {
    for (int i = 0; i < count; ++i) {
        const double position[3] = {double(i), 0, 2};
        CrossingList::add(x, 7, position, direction, origin, 0, 0, 0);
    }
}

// Each iteration is a pixel of its own: the first add drops the previous pixel's records.
void crossingAdd(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    CrossingList::clear();
    int x = 0;
    for (auto _ : state) {
        fillPixel(x++, records);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(crossingAdd)->Arg(1)->Arg(8)->Unit(benchmark::kNanosecond);

// The look-up of the pixel's last record, which walks past every other.
void crossingFind(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    CrossingList::clear();
    fillPixel(0, records);
    const double last[3] = {double(records - 1), 0, 2};
    double d[3], o[3];
    unsigned char flag;
    float angle;
    int count;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CrossingList::find(0, 7, last, d, o, &flag, &angle, &count));
    }
}
BENCHMARK(crossingFind)->Arg(1)->Arg(8)->Unit(benchmark::kNanosecond);

// ---- The pool demo ----------------------------------------------------------------------------

void renderDemo(benchmark::State& state, bool withShader) {
    Scene scene = demoScene("water.json");
    if (!withShader) {
        for (Surface& surface : scene.surfaces) surface.shaders.clear();
    }
    renderDemoFrames(state, scene);
}

void poolWithPlainWater(benchmark::State& state) {
    renderDemo(state, false);
}
BENCHMARK(poolWithPlainWater)->Unit(benchmark::kMillisecond);

void poolWithWaterSurface(benchmark::State& state) {
    renderDemo(state, true);
}
BENCHMARK(poolWithWaterSurface)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runWithRatio(argc, argv, "poolWithPlainWater", "pool with plain water",
                        "poolWithWaterSurface", "pool with Water Surface");
}
