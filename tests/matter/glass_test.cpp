// VelaMatter_Glass through the loaded module: its settings block, the edge transparency, the
// camera rays' whole look and the other rays' filter, one sample at a time with scripted ray
// functions. VELA_GAMMA is unset, so the gamma exponent is 0.68.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "library/color.h"
#include "tests/matter/matter_test.h"

namespace {

using GlassTest = MatterTest;

constexpr int glassComment = 512;

struct GlassSettings {
    std::vector<int> words = {0, 0, 0, 5, 0, 5, 1, 0, 0};
    std::vector<float> floats = {2.0f, 2.0f, 1.0f, 0.0f, 0.75f, 0.75f, 0.0f, 0.25f, 0.5f, 1.0f};
    std::vector<int> tint = {217, 255, 242};
    std::vector<int> flags = {0, 0, 0, 0, 0, 0, 0};

    // The nine words: tint active and source, transparency blur and samples, reflection blur and
    // samples, edge transparency, edge shadow and translucency modes.
    GlassSettings& edgeTransparency(int mode) { return set(6, mode); }
    GlassSettings& edgeShadow(int mode) { return set(7, mode); }
    GlassSettings& translucency(int mode) { return set(8, mode); }
    GlassSettings& tinting(int source) {
        words[0] = 1;
        return set(1, source);
    }
    GlassSettings& set(std::size_t word, int value) {
        words[word] = value;
        return *this;
    }

    std::vector<unsigned char> block() const {
        Block b;
        for (int w : words) b.word(w);
        for (float f : floats) b.real(f);
        for (int c : tint) b.word(c);
        b.comment(glassComment, "glass");
        for (int f : flags) b.word(f);
        return b.bytes();
    }
};

// The camera is at (0, 1, -4): a sample on a pane facing it, head-on.
SampleSpec facingTheCamera(ItemId object) {
    return {.worldPosition = {0, 1, 0},
            .geometricNormal = {0, 0, -1},
            .worldNormal = {0, 0, -1},
            .raySource = {0, 1, -4},
            .cosine = 1,
            .object = object,
            .colour = {0.8, 0.6, 0.4},
            .refractiveIndex = 1.5};
}

TEST_F(GlassTest, SavesTheDefaultsAndKeepsAnEnvelopeAFlagOfZeroLeaves) {
    {
        LoadedShader glass(matter, "VelaMatter_Glass");
        EXPECT_EQ(glass.flags(), 0x4EE);
        EXPECT_STREQ(glass.callbacks().description(glass.instance()), "VelaMatter Glass");
        // The defaults by the block's order, the comment in one 512-byte write.
        Block expected;
        for (int w : {0, 0, 0, 5, 0, 5, 1, 0, 0}) expected.word(w);
        for (float f : {2.0f, 2.0f, 1.0f, 0.0f, 0.75f, 0.75f, 0.0f, 0.25f, 0.5f, 1.0f}) {
            expected.real(f);
        }
        for (int c : {217, 255, 242}) expected.word(c);
        expected.comment(glassComment);
        for (int i = 0; i < 7; ++i) expected.word(0);
        expectSameBlock(glass.save(), expected.bytes());

        // The tint and the fixed envelope, then a block whose flags are 0 leaves them.
        GlassSettings withEnvelopes;
        withEnvelopes.flags = {1, 0, 0, 0, 0, 1, 0};
        host.envelopes.supplyOnLoad({{{{0, 255}}, {{0, 255}}, {{0, 255}}}, {{{0, 0.25}}}});
        glass.load(withEnvelopes.block());
        const std::vector<unsigned char> saved = glass.save();
        LoadedShader again(matter, "VelaMatter_Glass");
        again.load(saved);
        expectSameBlock(again.save(), saved);
        again.load(GlassSettings{}.block());
        expectSameBlock(again.save(), saved);
    }
    EXPECT_TRUE(host.envelopes.alive().empty());
    expectBalanced();
}

// The transparency T as the edge left it shows in the diffuse (1 - T), the mirror value as it
// left it in the mirror.
TEST_F(GlassTest, EdgeTransparencyFollowsTheFresnelTermOrTheCustomCurve) {
    struct Case {
        const char* what;
        int mode;
        double cosine, transparency, mirror;
        double T, m;
    };
    // Fresnel at cosine 0.5 into index 1.5: F = 0.0891867, R = F^0.68 = 0.1932876.
    const Case cases[] = {
        {"Fresnel, oblique", 1, 0.5, 0.8, 0.3, 0.6453699, 0.1635120},
        {"Fresnel, oblique, no mirror", 1, 0.5, 0.8, 0, 0.6453699, 0},
        {"Fresnel, face-on: T kept, the mirror gone", 1, 1, 0.8, 0.3, 0.8, 0},
        {"Fresnel, face-on with T = 1 exactly: the mirror kept", 1, 1, 1, 0.3, 1, 0.3},
        {"Fresnel, opaque: T stays 0, m becomes m R", 1, 0.5, 0, 0.3, 0, 0.0579863},
        {"Custom, face-on: T kept", 2, 1, 0.8, 0, 0.8, 0},
        {"Custom, between: w = 0.8^0.415", 2, 0.6, 0.8, 0, 0.0707630, 0},
        {"Custom, at the silhouette: T 0", 2, 0, 0.8, 0, 0, 0},
        {"None", 0, 0.5, 0.8, 0, 0.8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedShader glass(matter, "VelaMatter_Glass");
        glass.load(GlassSettings{}.edgeTransparency(c.mode).block());
        glass.newTime(1, 0.0);
        RayStubs rays;
        SampleSpec spec = facingTheCamera(ball());
        spec.cosine = c.cosine;
        spec.transparency = c.transparency;
        spec.mirror = c.mirror;
        ShadingSample sample = makeSample(spec);
        const SampleRun run = glass.evaluate(sample);
        EXPECT_TRUE(run.unannounced.empty());
        EXPECT_NEAR(1 - sample.diffuse, c.T, 1e-6);
        EXPECT_NEAR(sample.mirror, c.m, 1e-6);
        EXPECT_EQ(sample.transparency, 0.0);
        EXPECT_EQ(sample.refractiveIndex, 1.0);
    }
}

TEST_F(GlassTest, ACameraRayGetsTheWholeLookOfTheGlass) {
    struct Case {
        const char* what;
        GlassSettings settings;
        double transparency;
        Vector lightTravels;  // the direction illuminate answers
        std::vector<double> colour;
        double luminosity, diffuse;
        std::size_t traces, illuminates;
    };
    // The trace sees white, the lights (1, 0.5, 0.25); the surface is (0.8, 0.6, 0.4).
    const Case cases[] = {
        {"half transparent: the refraction weighs 0.25, the surface 0.5",
         GlassSettings{}.edgeTransparency(0),
         0.5,
         {0, 0, 1},
         {0.65, 0.55, 0.45},
         0.5,
         0.5,
         1,
         0},
        {"opaque and no mirror: the surface colour",
         GlassSettings{}.edgeTransparency(0),
         0,
         {0, 0, 1},
         {0.8, 0.6, 0.4},
         0,
         1,
         0,
         0},
        // Lit from the front by "Key" (d = 1), "Fill" skipped, the ambient (0.1, 0.2, 0.4).
        {"fixed translucency, light from the front",
         GlassSettings{}.edgeTransparency(0).translucency(1),
         0,
         {0, 0, 1},
         {0.8 * 1.1, 0.6 * 0.7, 0.4 * 0.65},
         1,
         0,
         0,
         4},
        // From behind (d = -1): K x 1 x 0.5 x B.
        {"fixed translucency, light from behind",
         GlassSettings{}.edgeTransparency(0).translucency(1),
         0,
         {0, 0, -1},
         {0.8 * 0.6, 0.6 * 0.45, 0.4 * 0.525},
         1,
         0,
         0,
         4},
        {"scaled translucency of an opaque pane does nothing",
         GlassSettings{}.edgeTransparency(0).translucency(2),
         0,
         {0, 0, 1},
         {0.8, 0.6, 0.4},
         0,
         1,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedShader glass(matter, "VelaMatter_Glass");
        glass.load(c.settings.block());
        glass.newTime(1, 0.0);
        RayStubs rays;
        rays.script.traceColour = {1, 1, 1};
        rays.script.lit = 1;
        rays.script.lightDirection = c.lightTravels;
        rays.script.lightColour = {1, 0.5, 0.25};
        SampleSpec spec = facingTheCamera(ball());
        spec.transparency = c.transparency;
        ShadingSample sample = makeSample(spec);
        const SampleRun run = glass.evaluate(sample);
        EXPECT_TRUE(run.unannounced.empty());
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(sample.color[i], c.colour[i], 1e-6) << i;
        EXPECT_NEAR(sample.luminosity, c.luminosity, 1e-7);
        EXPECT_NEAR(sample.diffuse, c.diffuse, 1e-7);
        EXPECT_EQ(sample.transparency, 0.0);
        std::size_t traces = 0, illuminates = 0;
        for (const RayCall& call : rays.calls) {
            if (call.function == RayCall::trace) {
                ++traces;
                // Head-on the refracted ray goes straight on, away from the camera.
                EXPECT_EQ(call.direction.z, 1.0);
            }
            if (call.function == RayCall::illuminate) {
                ++illuminates;
                // In front of the pane and behind it, 0.003 off along the normal.
                EXPECT_NEAR(std::abs(call.position.z), 0.003, 1e-15);
            }
        }
        EXPECT_EQ(traces, c.traces);
        EXPECT_EQ(illuminates, c.illuminates);
    }
}

TEST_F(GlassTest, TheReflectionAndTheRefractionEachLeaveACrossing) {
    Module crossingsModule("matter_crossings_module");
    const MatterCrossings* crossings = crossingsOf(crossingsModule);
    ASSERT_NE(crossings, nullptr);
    LoadedShader glass(crossingsModule, "VelaMatter_Glass");
    // Reflection blurred with 9 rays over 2 degrees, refraction with 5 over 4 degrees.
    GlassSettings settings = GlassSettings{}.edgeTransparency(0).set(2, 1).set(4, 1).set(5, 9);
    settings.floats[0] = 4.0f;
    glass.load(settings.block());
    glass.newTime(1, 0.0);
    RayStubs rays;
    SampleSpec spec = facingTheCamera(ball());
    spec.pixelX = 1;
    spec.transparency = 0.5;
    spec.mirror = 0.25;
    ShadingSample sample = makeSample(spec);
    glass.evaluate(sample);
    EXPECT_EQ(crossings->count(), 2);
    // The earlier record at the point is the reflection's.
    double direction[3], origin[3];
    unsigned char blurFlag = 0;
    float blurAngle = 0;
    int count = 0;
    ASSERT_TRUE(crossings->find(1, 0, sample.worldPosition, direction, origin, &blurFlag,
                                &blurAngle, &count));
    EXPECT_EQ(direction[2], -1.0);  // head-on, mirrored straight back
    EXPECT_EQ(blurFlag, 1);
    EXPECT_EQ(blurAngle, 2.0f);
    EXPECT_EQ(count, 9);
}

TEST_F(GlassTest, WhileASwatchPaintsEverySampleTakesTheCameraPathUnderTheFirstLight) {
    Module swatchModule("matter_crossings_module");
    LoadedShader glass(swatchModule, "VelaMatter_Glass");
    glass.load(GlassSettings{}.edgeTransparency(0).translucency(1).block());
    glass.newTime(1, 0.0);
    RayStubs rays;
    rays.script.lit = 1;
    rays.script.lightDirection = {0, 0, 1};
    rays.script.lightColour = {1, 0.5, 0.25};
    // No scene object, and a ray from far off the camera: outside a paint, the other rays' path.
    SampleSpec spec = facingTheCamera(nullptr);
    spec.raySource = {0, 1, -9};
    ShadingSample sample = makeSample(spec);
    evaluateInPreview(swatchModule, glass, sample);
    // Lit from the front by "Key" alone, at the front and the back point; the ambient added.
    ASSERT_EQ(rays.calls.size(), 2u);
    for (const RayCall& call : rays.calls) {
        EXPECT_EQ(call.function, RayCall::illuminate);
        EXPECT_EQ(call.light, scene.item("Key"));
    }
    const double lit[3] = {0.8 * 1.1, 0.6 * 0.7, 0.4 * 0.65};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(sample.color[i], lit[i], 1e-6) << i;
    EXPECT_EQ(sample.luminosity, 1.0);
    EXPECT_EQ(sample.diffuse, 0.0);
    EXPECT_EQ(sample.refractiveIndex, 1.0);
}

TEST_F(GlassTest, AnyOtherRaySeesTheColourTimesTheTransparency) {
    struct Case {
        const char* what;
        GlassSettings settings;
        std::vector<double> colour;
        double transparency;
    };
    const Case cases[] = {
        {"no tint, no edge shadow", GlassSettings{}, {0.4, 0.3, 0.2}, 0.5},
        // At cosine 0.6 the curve's w = 0.8^2 = 0.64: T x 0.36 x 0.75.
        {"the edge shadow at its defaults",
         GlassSettings{}.edgeShadow(1),
         {0.8 * 0.135, 0.6 * 0.135, 0.4 * 0.135},
         0.135},
        {"tinted by the surface: its square", GlassSettings{}.tinting(0), {0.32, 0.18, 0.08}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedShader glass(matter, "VelaMatter_Glass");
        glass.load(c.settings.block());
        glass.newTime(1, 0.0);
        RayStubs rays;
        SampleSpec spec = facingTheCamera(ball());
        spec.raySource = {0, std::nextafter(1.0, 2.0), -4};  // one ulp off the camera
        spec.cosine = 0.6;
        spec.transparency = 0.5;
        spec.luminosity = 0.25;
        spec.mirror = 0.125;
        ShadingSample sample = makeSample(spec);
        glass.evaluate(sample);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(sample.color[i], c.colour[i], 1e-6) << i;
        EXPECT_NEAR(sample.transparency, c.transparency, 1e-9);
        EXPECT_EQ(sample.refractiveIndex, 1.0);
        EXPECT_EQ(sample.luminosity, 0.25);
        EXPECT_EQ(sample.diffuse, 1.0);
        EXPECT_EQ(sample.mirror, 0.125);
        EXPECT_TRUE(rays.calls.empty());
    }
}

TEST_F(GlassTest, EdgeCasesGiveFiniteValues) {
    LoadedShader glass(matter, "VelaMatter_Glass");
    glass.newTime(1, 0.0);
    RayStubs rays;
    // An index below 1 is raised; a face-on cosine a hair above 1 makes no NaN.
    SampleSpec spec = facingTheCamera(ball());
    spec.refractiveIndex = 0.5;
    spec.cosine = std::nextafter(1.0, 2.0);
    spec.transparency = 0.5;
    ShadingSample sample = makeSample(spec);
    glass.evaluate(sample);
    EXPECT_EQ(sample.refractiveIndex, 1.0);
    for (double v : {sample.color[0], sample.luminosity, sample.diffuse, sample.mirror}) {
        EXPECT_TRUE(std::isfinite(v));
    }
    // A back face seen head-on refracts about its geometric normal, straight through.
    LoadedShader plain(matter, "VelaMatter_Glass");
    plain.load(GlassSettings{}.edgeTransparency(0).block());
    plain.newTime(1, 0.0);
    rays.calls.clear();
    spec = facingTheCamera(ball());
    spec.worldNormal = {0, 0, 1};
    spec.cosine = -1;
    spec.transparency = 0.5;
    sample = makeSample(spec);
    plain.evaluate(sample);
    ASSERT_FALSE(rays.calls.empty());
    const Vector d = rays.calls.back().direction;
    EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z));
    EXPECT_EQ(d.z, 1.0);
}

TEST_F(GlassTest, ATintEnvelopeOf255GivesOne) {
    LoadedShader glass(matter, "VelaMatter_Glass");
    GlassSettings settings = GlassSettings{}.tinting(1);
    settings.flags = {1, 0, 0, 0, 0, 0, 0};
    host.envelopes.supplyOnLoad({{{{0, 255}}, {{0, 255}}, {{0, 255}}}});
    glass.load(settings.block());
    glass.newTime(1, 0.0);
    RayStubs rays;
    SampleSpec spec = facingTheCamera(ball());
    spec.raySource = {5, 5, 5};
    spec.transparency = 1;
    ShadingSample sample = makeSample(spec);
    glass.evaluate(sample);
    EXPECT_NEAR(sample.color[0], 0.8, 1e-6);
    EXPECT_NEAR(sample.color[1], 0.6, 1e-6);
    EXPECT_NEAR(sample.color[2], 0.4, 1e-6);
}

TEST_F(GlassTest, WithoutTheItemOrLightTablesTheGlassStillWorks) {
    for (const char* absent : {"LW Item Info", "LW Light Info 2"}) {
        SCOPED_TRACE(absent);
        host.globals.setAbsent(absent);
        {
            LoadedShader glass(matter, "VelaMatter_Glass");
            LoadedShader copy(matter, "VelaMatter_Glass");
            glass.load(GlassSettings{}.edgeTransparency(0).translucency(1).block());
            glass.newTime(1, 0.0);
            copy.callbacks().copy(glass.instance(), copy.instance());
            RayStubs rays;
            rays.script.lit = 1;
            rays.script.lightDirection = {0, 0, 1};
            rays.script.lightColour = {1, 1, 1};
            ShadingSample sample = makeSample(facingTheCamera(ball()));
            glass.evaluate(sample);
            for (double v : sample.color) EXPECT_TRUE(std::isfinite(v));
            for (const RayCall& call : rays.calls) EXPECT_NE(call.function, RayCall::illuminate);
        }
        host.globals.setAbsent(absent, false);
        expectBalanced();
    }
}

}  // namespace
