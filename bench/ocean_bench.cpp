// VelaWater_Ocean: the displacement per point and the shader per sample, at the defaults and
// with the loop on, beside the lattice noise every wave is made of, measured in the same run; and
// the sea demo at 640 x 480 against the same grid undisplaced and unshaded, so the ratio is what
// the ocean adds to a frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/demo_render.h"
#include "bench/ratio_reporter.h"
#include "host/stand_in_host.h"
#include "water/ocean.h"
#include "water/water_noise.h"

namespace {

// Points over a patch of sea, visited in turn so no one cell stays in the caches' favour.
std::vector<Vector> seaPoints() {
    std::vector<Vector> points;
    for (int i = 0; i < 64; ++i) points.emplace_back(i * 0.731 - 20, 0.05 * i, i * -0.587 + 9);
    return points;
}

void noise(benchmark::State& state) {
    const std::vector<Vector> points = seaPoints();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(latticeNoise(points[i++ & 63]));
    }
}
BENCHMARK(noise);

// An instance of the defaults at frame 7, looping or not.
struct Sea {
    explicit Sea(bool loop) {
        ocean.loopAnimation = loop ? 1 : 0;
        ocean.newTime(7 / 24.0, 7);
    }
    StandInHost host;
    OceanEffect ocean{StandInHost::globalFunc(), 0};
};

// The wave model as it is stated, every noise the full lattice noise and every wave's time worked
// at every point: what the servers' faster paths must equal bit for bit.
Vector plainNoiseGradient(const Vector& v) {
    const Vector dx(0.001, 0, 0), dz(0, 0, 0.001);
    const float xPlus = (latticeNoise(v + dx) + 1) / 2, xMinus = (latticeNoise(v - dx) + 1) / 2;
    const float zPlus = (latticeNoise(v + dz) + 1) / 2, zMinus = (latticeNoise(v - dz) + 1) / 2;
    return {-(xPlus - xMinus) * 499.99997f, 0, -(zPlus - zMinus) * 499.99997f};
}

double plainHeight(const OceanEffect& ocean, const Vector& p) {
    double sum = 0;
    for (int slot = 0; slot < OceanEffect::waveSlots; ++slot) {
        const OceanWave& w = ocean.waveTable[slot];
        if (w.active == 0) continue;
        const WaveTime t = waveTime(w, ocean.currentFrame);
        const double along = p.x * w.cosine - p.z * w.sine, across = p.x * w.sine + p.z * w.cosine;
        sum += latticeNoise(
                   {along / w.wavelength + t.f * w.speed + w.phase, 0, across / w.crossLength}) *
               w.amplitude * t.fade;
    }
    return sum;
}

Vector plainSlope(const OceanEffect& ocean, const Vector& p) {
    Vector sum;
    for (int slot = 0; slot < OceanEffect::waveSlots; ++slot) {
        const OceanWave& w = ocean.waveTable[slot];
        if (w.active == 0) continue;
        const WaveTime t = waveTime(w, ocean.currentFrame);
        const double along = p.x * w.cosine - p.z * w.sine, across = p.x * w.sine + p.z * w.cosine;
        const Vector g = plainNoiseGradient(
            {along / w.wavelength + t.f * w.speed + w.phase, 0, (across + p.y) / w.crossLength});
        const double sx = g.x * w.amplitude / w.wavelength * t.fade;
        const double sz = g.z * w.amplitude / w.crossLength * t.fade;
        sum += Vector(sz * w.sine + sx * w.cosine, 0, sz * w.cosine - sx * w.sine);
    }
    return sum;
}

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Whether the servers' sums are the plain ones over the benchmark's points.
bool matchesPlainSums(const OceanEffect& ocean) {
    for (const Vector& p : seaPoints()) {
        const Vector fast = ocean.slope(p), plain = plainSlope(ocean, p);
        if (!sameBits(ocean.height(p), plainHeight(ocean, p)) || !sameBits(fast.x, plain.x) ||
            !sameBits(fast.z, plain.z)) {
            return false;
        }
    }
    return true;
}

void plainDisplace(benchmark::State& state) {
    Sea sea(state.range(0) != 0);
    const std::vector<Vector> points = seaPoints();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(plainHeight(sea.ocean, points[i++ & 63]));
    state.SetLabel("the sum as stated, for comparison");
}
BENCHMARK(plainDisplace)->Arg(0)->Arg(1);

void plainShade(benchmark::State& state) {
    Sea sea(state.range(0) != 0);
    const std::vector<Vector> points = seaPoints();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(plainSlope(sea.ocean, points[i++ & 63]));
    state.SetLabel("the slopes as stated, for comparison");
}
BENCHMARK(plainShade)->Arg(0)->Arg(1);

void displace(benchmark::State& state) {
    Sea sea(state.range(0) != 0);
    if (!matchesPlainSums(sea.ocean)) state.SkipWithError("the sums differ from the plain ones");
    const std::vector<Vector> points = seaPoints();
    std::size_t i = 0;
    DisplacementRecord record{};
    for (auto _ : state) {
        points[i++ & 63].get(record.point);
        OceanEffect::displace(&sea.ocean, &record);
        benchmark::DoNotOptimize(record.point[1]);
    }
    state.SetLabel(state.range(0) != 0 ? "loop on, 24 waves" : "defaults, 12 waves");
}
BENCHMARK(displace)->Arg(0)->Arg(1);

void shade(benchmark::State& state) {
    Sea sea(state.range(0) != 0);
    if (!matchesPlainSums(sea.ocean)) state.SkipWithError("the sums differ from the plain ones");
    const std::vector<Vector> points = seaPoints();
    std::size_t i = 0;
    ShadingSample sample;
    std::memset(&sample, 0, sizeof sample);
    const double eye[3] = {0, 10, -30};
    std::memcpy(sample.raySource, eye, sizeof eye);
    for (auto _ : state) {
        points[i++ & 63].get(sample.worldPosition);
        sample.worldNormal[0] = 0.1;
        sample.worldNormal[1] = 0.99;
        sample.worldNormal[2] = -0.1;
        OceanEffect::shade(&sea.ocean, &sample);
        benchmark::DoNotOptimize(sample.worldNormal[0]);
    }
    state.SetLabel(state.range(0) != 0 ? "loop on, 24 waves" : "defaults, 12 waves");
}
BENCHMARK(shade)->Arg(0)->Arg(1);

// ---- The sea demo -------------------------------------------------------------------------------
void renderDemo(benchmark::State& state, bool withOcean) {
    Scene scene = demoScene("sea.json");
    if (!withOcean) {
        for (Item& item : scene.items) item.object.displacement.clear();
        for (Surface& surface : scene.surfaces) surface.shaders.clear();
    }
    renderDemoFrames(state, scene);
}

void demoWithoutOcean(benchmark::State& state) {
    renderDemo(state, false);
}
BENCHMARK(demoWithoutOcean)->Unit(benchmark::kMillisecond);

void demoWithOcean(benchmark::State& state) {
    renderDemo(state, true);
}
BENCHMARK(demoWithOcean)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runWithRatio(argc, argv, "demoWithoutOcean", "flat grid, no ocean", "demoWithOcean",
                        "the ocean's sea");
}
