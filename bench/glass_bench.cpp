// VelaMatter_Glass on a camera ray with its Fresnel edge, its reflection and its refraction (the
// ray functions answer at once), beside the blurred trace of one ray that each of its two traces
// costs; then the glass demo at 640 x 480 against the same scene with the glass a plain
// transparent surface of the host.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench/demo_render.h"
#include "bench/ratio_reporter.h"
#include "bench/shader_bench.h"
#include "matter/blurred_trace.h"

namespace {

constexpr char sceneText[] = R"({
    "frame": {"width": 2, "height": 2},
    "surfaces": [{"name": "Glass"}],
    "items": [{"type": "camera", "name": "Camera", "position": [0, 1, -4]},
              {"type": "light", "name": "Lamp", "position": [0, 5, -2]},
              {"type": "object", "name": "Ball", "shape": "sphere", "surface": "Glass"}]})";

// A point on the ball's front, seen from the camera.
ShadingSample cameraSample(ItemId ball) {
    ShadingSample s = benchSample();
    const Vector position(0.3, 0.4, -0.866), camera(0, 1, -4);
    Vector normal = position;
    normal.normalize();
    Vector toCamera = camera - position;
    toCamera.normalize();
    position.get(s.worldPosition);
    position.get(s.objectPosition);
    normal.get(s.worldNormal);
    normal.get(s.geometricNormal);
    camera.get(s.raySource);
    s.cosine = normal.dot(toCamera);
    s.objectId = ball;
    s.color[0] = 0.9;
    s.color[1] = 0.95;
    s.color[2] = 1;
    s.diffuse = 1;
    s.mirror = 0.2;
    s.transparency = 0.9;
    s.refractiveIndex = 1.5;
    return s;
}

void glassCameraRay(benchmark::State& state) {
    // No block: the defaults, Fresnel edges and unblurred traces.
    const BenchShader glass("VelaMatter", "VelaMatter_Glass", sceneText, {});
    const ShadingSample given = cameraSample(glass.item("Ball"));
    for (auto _ : state) {
        ShadingSample sample = given;
        glass.evaluate(sample);
        benchmark::DoNotOptimize(sample.color[0]);
    }
}
BENCHMARK(glassCameraRay)->Unit(benchmark::kNanosecond);

void blurredTraceOfOneRay(benchmark::State& state) {
    const ShadingSample s = cameraSample(nullptr);
    const Vector R(0, 0.6, 0.8);
    for (auto _ : state) benchmark::DoNotOptimize(blurredTrace(true, 1, 2.0f, s, R));
}
BENCHMARK(blurredTraceOfOneRay)->Unit(benchmark::kNanosecond);

void demoWithPlainGlass(benchmark::State& state) {
    renderDemoFrames(state, withoutShaders(demoScene("glass.json")));
}
BENCHMARK(demoWithPlainGlass)->Unit(benchmark::kMillisecond);

void demoWithGlass(benchmark::State& state) {
    renderDemoFrames(state, demoScene("glass.json"));
}
BENCHMARK(demoWithGlass)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runWithRatios(argc, argv,
                         {{"blurredTraceOfOneRay", "blurred trace of one ray", "glassCameraRay",
                           "a camera ray through Glass", "ns"},
                          {"demoWithPlainGlass", "demo with plain transparent glass",
                           "demoWithGlass", "demo with Glass"}});
}
