// VelaWater_WaterSurface on single samples through the shader sample fixture: the split of one
// sample worked by hand, and the edge cases of the shader's paths. Submerge, run next on the same
// record, shows what the crossing list holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "landscape/fresnel.h"
#include "landscape/probe_service.h"
#include "landscape/refraction.h"
#include "tests/host/shader_sample.h"

namespace {

const char* const pool = R"({"frame": {"width": 2, "height": 2},
    "surfaces": [{"name": "Water"}],
    "items": [{"type": "camera", "name": "Camera"},
              {"type": "object", "name": "Sea", "shape": "plane", "surface": "Water"}]})";

// A sample of the plane y = 0 at the origin, seen from `source` (its cosine worked from it).
ShadingSample seenFrom(const Vector& source, ItemId object, double transparency = 0.8) {
    Vector toSource = source;
    toSource.normalize();
    return makeSample({.pixelX = 1,
                       .pixelY = 1,
                       .worldPosition = {0, 0, 0},
                       .raySource = source,
                       .cosine = toSource.y,
                       .object = object,
                       .colour = {0.8, 0.8, 0.8},
                       .diffuse = 0.5,
                       .transparency = transparency});
}

struct WaterSurfaceSample : ::testing::Test {
    WaterSurfaceSample() : scene(host, pool), water(module, "VelaWater_WaterSurface") {}

    // The Submerge shader run next on the record: whether it traced (found no crossing) and the
    // ray it cast along.
    RayCall submergeCast(ShadingSample& sample, RayStubs& rays) {
        LoadedShader submerge(module, "VelaWater_Submerge", 3);
        submerge.newTime(1, 0.0);
        rays.calls.clear();
        submerge.evaluate(sample);
        return rays.calls.empty() ? RayCall{} : rays.calls.back();
    }

    StandInHost host;
    Module module{"VelaWater"};
    ServedScene scene;
    LoadedShader water;
};

// Into water at 45 degrees with index 1.33 and transparency 0.8; the trace sees (0.2, 0.4, 0.6).
TEST_F(WaterSurfaceSample, IntoWaterAt45Degrees) {
    water.loadText({"1 0 1.33 0", ""});
    water.newTime(1, 0.0);
    RayStubs rays;
    rays.script.traceDistance = 2;
    rays.script.traceColour = {0.2, 0.4, 0.6};
    ShadingSample sample = seenFrom({0, 1, -1}, scene.item("Sea"));
    const SampleRun run = water.evaluate(sample);
    EXPECT_TRUE(run.unannounced.empty());

    // The angles as the shader holds them, in single precision.
    const float i = std::acos(static_cast<float>(std::sqrt(0.5)));
    const float t = std::asin(std::sin(i) * (1 / 1.33f));
    const float Fr = fresnel(i, t);
    // Fresnel's equations for 45 degrees into water: t = 32.12 degrees, (0.0523 + 0.0027) / 2.
    EXPECT_NEAR(Fr, 0.0275, 1e-4);
    const double mirror = Fr * 0.8, weight = (1 - Fr) * 0.8;
    EXPECT_NEAR(sample.mirror, mirror, 1e-6);
    EXPECT_NEAR(sample.luminosity, weight, 1e-6);
    EXPECT_NEAR(sample.diffuse, (1 - weight) * 0.5, 1e-6);
    EXPECT_NEAR(sample.color[0], weight * 0.2 + (1 - weight) * 0.8, 1e-6);
    EXPECT_NEAR(sample.color[2], weight * 0.6 + (1 - weight) * 0.8, 1e-6);
    EXPECT_EQ(sample.transparency, 0.0);
    EXPECT_EQ(sample.refractiveIndex, 1.0);

    ASSERT_EQ(rays.calls.size(), 1u);
    const RayCall& traced = rays.calls[0];
    EXPECT_EQ(traced.function, RayCall::trace);
    EXPECT_EQ(traced.position.length(), 0.0) << "from the shaded point";
    ShadingSample same = seenFrom({0, 1, -1}, scene.item("Sea"));
    Vector expected;
    refract(1, 1.33f, expected, same);
    EXPECT_NEAR(traced.direction.x, expected.x, 1e-6);
    EXPECT_NEAR(traced.direction.y, expected.y, 1e-6);
    EXPECT_NEAR(traced.direction.z, expected.z, 1e-6);

    // The crossing was recorded at the point, with the point as its origin: Submerge follows it
    // and traces nothing itself.
    const RayCall cast = submergeCast(sample, rays);
    ASSERT_EQ(rays.calls.size(), 1u);
    EXPECT_EQ(cast.function, RayCall::cast);
    EXPECT_EQ(cast.position.length(), 0.0);
    EXPECT_EQ(cast.direction.x, traced.direction.x);
    EXPECT_EQ(cast.direction.z, traced.direction.z);
}

TEST_F(WaterSurfaceSample, EdgeCasesOfThePaths) {
    const double critical = std::asin(1 / 1.33);
    const Vector beyond(0, std::cos(critical + 0.2), -std::sin(critical + 0.2));
    struct Case {
        const char* what;
        std::vector<std::string> block;
        Vector source;
        double cosine;  // as the host gives it, when not worked from the source
        bool listed;
        double transparency;
        int traces;
        double mirror, transparencyAfter, luminosity, diffuse;  // -1: not checked
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"a cosine below 0 is taken as 0",
         {"1 0 1.33 0", ""},
         {0, 1, -1},
         -0.3,
         true,
         0.8,
         1,
         0.8,
         0,
         0,
         0.5},
        {"a cosine that is no number is taken as 0",
         {"1 0 1.33 0", ""},
         {0, 1, -1},
         nan,
         true,
         0.8,
         1,
         0.8,
         0,
         0,
         0.5},
        // Out of water beyond the critical angle: the shader's own mirrored ray carries it all.
        {"out of water, beyond the critical angle",
         {"1 1 1.33 0", ""},
         beyond,
         2,
         true,
         0.8,
         1,
         0,
         0,
         0.8,
         0.1},
        {"the same outside the scene: nothing shows, nothing is traced",
         {"1 1 1.33 0", ""},
         beyond,
         2,
         false,
         0.8,
         0,
         0,
         0,
         0,
         0.5},
        {"transparency 0 keeps the colour",
         {"1 0 1.33 0", ""},
         {0, 1, -1},
         2,
         true,
         0,
         1,
         0,
         0,
         0,
         0.5},
        {"index 1: no reflection", {"1 0 1 0", ""}, {0, 1, -1}, 2, true, 0.8, 1, 0, 0, 0.8, 0.1},
        {"head-on", {"1 0 1.33 0", ""}, {0, 1, 0}, 1, true, 0.8, 1, -1, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        water.loadText(c.block);
        water.newTime(1, 0.0);
        RayStubs rays;
        rays.script.traceColour = {0.2, 0.4, 0.6};
        ShadingSample sample =
            seenFrom(c.source, c.listed ? scene.item("Sea") : &rays, c.transparency);
        if (c.cosine != 2) sample.cosine = c.cosine;
        const SampleRun run = water.evaluate(sample);
        EXPECT_TRUE(run.unannounced.empty());
        ASSERT_EQ(static_cast<int>(rays.calls.size()), c.traces);
        for (const RayCall& call : rays.calls) {
            EXPECT_TRUE(std::isfinite(call.direction.x) && std::isfinite(call.direction.y) &&
                        std::isfinite(call.direction.z));
            // A cosine the geometry does not give bends the ray by that cosine, not to unit length.
            if (c.cosine == 2 || c.cosine == 1) {
                EXPECT_NEAR(call.direction.length(), 1, 1e-6);
            }
        }
        if (c.mirror >= 0) {
            EXPECT_NEAR(sample.mirror, c.mirror, 1e-6);
        }
        EXPECT_NEAR(sample.transparency, c.transparencyAfter, 1e-6);
        if (c.luminosity >= 0) {
            EXPECT_NEAR(sample.luminosity, c.luminosity, 1e-6);
        }
        if (c.diffuse >= 0) {
            EXPECT_NEAR(sample.diffuse, c.diffuse, 1e-6);
        }
        if (c.transparency == 0) {
            EXPECT_EQ(sample.color[0], 0.8);
        }
        if (c.cosine == 1) {
            EXPECT_EQ(rays.calls[0].direction.y, -1.0) << "straight on, along the view ray";
        }
    }
}

// New-time empties the crossing list: a record of the frame before is not followed.
TEST_F(WaterSurfaceSample, NewTimeEmptiesTheCrossingList) {
    water.loadText({"1 0 1.33 0", ""});
    water.newTime(1, 0.0);
    RayStubs rays;
    ShadingSample sample = seenFrom({0, 1, -1}, scene.item("Sea"));
    water.evaluate(sample);
    water.newTime(2, 1.0 / 24);
    submergeCast(sample, rays);
    ASSERT_EQ(rays.calls.size(), 2u);
    EXPECT_EQ(rays.calls[0].function, RayCall::trace) << "Submerge traces the view ray itself";
}

// While a probe is in flight the surface shades nothing; with "Stain underneath" on it tells the
// probe it is there.
TEST_F(WaterSurfaceSample, ProbesInFlight) {
    host.serveGlobalsOf(module);
    const auto* service = static_cast<const ProbeService*>(
        host.globals.lookup("VelaTools_Services", globalTransient));
    ASSERT_NE(service, nullptr);
    for (const bool stain : {true, false}) {
        SCOPED_TRACE(stain ? "stain underneath" : "no stain");
        water.loadText({stain ? "1 0 1.33 0" : "0 0 1.33 0", ""});
        RayStubs rays;
        ShadingSample shaded{};
        rays.script.shadeDistance = 1;
        rays.script.shading = [&](ShadingSample& out) {
            out = seenFrom({0, 1, -1}, scene.item("Sea"));
            shaded = out;
            water.callbacks().evaluate(water.instance(), &out);
            EXPECT_EQ(std::memcmp(&out, &shaded, sizeof out), 0) << "the sample is untouched";
        };
        ShadingSample prober = makeSample({});
        const double from[3] = {0, -1, 0}, to[3] = {0, 3, 0};
        EXPECT_EQ(service->probe(from, prober.shade, to, nullptr), stain);
        ASSERT_EQ(rays.calls.size(), 1u) << "the probe's shade, and no trace";
        EXPECT_EQ(rays.calls[0].function, RayCall::shade);
    }
}

}  // namespace
