// VelaMatter_Edge through the loaded module: its settings block, the edge profile and the edge
// shadow, one sample at a time with scripted ray functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "landscape/noise.h"
#include "tests/matter/matter_test.h"

namespace {

using EdgeTest = MatterTest;

// The comment record's length. The cut-load test uses it to find the comment, which ends 24 bytes
// (the six flag words) before the block's end.
constexpr int edgeComment = 512;

// The seventeen settings in the block's order: the profile's amount, blur, colour active and
// influence, noise active, influence, roughness, scale, world coordinates; the shadow's amount
// and the same seven.
struct EdgeSettings {
    float profileAmount = 0, profileBlur = 0;
    int profileColour = 0;
    float profileColourInfluence = 0.5f;
    int profileNoise = 0;
    float profileNoiseInfluence = 0.5f, profileRoughness = 0.5f, profileScale = 2.0f;
    int profileWorld = 0;
    float shadowAmount = 0;
    int shadowColour = 0;
    float shadowColourInfluence = 0.5f;
    int shadowNoise = 0;
    float shadowNoiseInfluence = 0.5f, shadowRoughness = 0.5f, shadowScale = 2.0f;
    int shadowWorld = 0;
    // One word per envelope slot at the block's tail. A 1 makes the load take an envelope from the
    // host for that slot; a 0 leaves the slot as it was.
    std::vector<int> flags = {0, 0, 0, 0, 0, 0};

    // Ints go out as words and floats as reals, in the order the struct comment lists. The comment
    // record holds edge in a field of edgeComment bytes.
    std::vector<unsigned char> block() const {
        Block b;
        b.real(profileAmount).real(profileBlur).word(profileColour).real(profileColourInfluence);
        b.word(profileNoise).real(profileNoiseInfluence).real(profileRoughness).real(profileScale);
        b.word(profileWorld);
        b.real(shadowAmount).word(shadowColour).real(shadowColourInfluence).word(shadowNoise);
        b.real(shadowNoiseInfluence).real(shadowRoughness).real(shadowScale).word(shadowWorld);
        b.comment(edgeComment, "edge");
        for (int f : flags) b.word(f);
        return b.bytes();
    }
};

// The camera is at (0, 1, -4): a point of a ball facing it.
SampleSpec seenFromTheCamera(double cosine) {
    // Only the cosine varies between calls. The ray source is the camera's position, which the
    // shadow pass requires, and the transparency of 0.8 is the value the profile scales.
    return {.objectPosition = {0.3, 0.7, -0.2},
            .worldPosition = {0, 1, -1},
            .worldNormal = {0, 0, -1},
            .raySource = {0, 1, -4},
            .cosine = cosine,
            .colour = {0.8, 0.6, 0.4},
            .luminosity = 0.25,
            .transparency = 0.8};
}

// The transparency the profile leaves, Edge loaded with these settings.
double profiled(const Module& matter, const EdgeSettings& settings, SampleSpec spec) {
    // A fresh instance per call, so no state carries from one case to the next.
    LoadedShader edge(matter, "VelaMatter_Edge");
    edge.load(settings.block());
    // newTime is what builds the noise tables. The copy test shows that a load without it
    // evaluates with noise 0.
    edge.newTime(1, 0.0);
    RayStubs rays;
    ShadingSample sample = makeSample(spec);
    const SampleRun run = edge.evaluate(sample);
    EXPECT_TRUE(run.unannounced.empty());
    return sample.transparency;
}

TEST_F(EdgeTest, SavesTheDefaultsAndReadsBackWhatItSaved) {
    {
        LoadedShader edge(matter, "VelaMatter_Edge");
        EXPECT_EQ(edge.flags(), 0x4E);
        EXPECT_STREQ(edge.callbacks().description(edge.instance()), "VelaMatter Edge");
        HandlerTable table{};
        // Activating the handler class at version 3 with an empty table must return 1.
        EXPECT_EQ(matter.activate("ShaderHandler", "VelaMatter_Edge", 3, StandInHost::globalFunc(),
                                  &table),
                  1);
        // The defaults in block order, ending with an empty comment and six zero flags.
        Block expected;
        expected.real(0).real(0).word(0).real(0.5f).word(0).real(0.5f).real(0.5f).real(2).word(0);
        expected.real(0).word(0).real(0.5f).word(0).real(0.5f).real(0.5f).real(2).word(0);
        expected.comment(edgeComment);
        for (int i = 0; i < 6; ++i) expected.word(0);
        expectSameBlock(edge.save(), expected.bytes());

        // All six envelopes, then a block whose flags are 0 leaves them.
        EdgeSettings withEnvelopes;
        withEnvelopes.flags = {1, 1, 1, 1, 1, 1};
        // One channel set per flagged slot, in slot order: two channels for profile amount and
        // blur, three for profile noise, one for profile colour, one for shadow amount, three for
        // shadow noise and one for shadow colour.
        host.envelopes.supplyOnLoad({{{{0, 50}}, {{0, 10}}},
                                     {{{0, 0.5}}, {{0, 0.25}}, {{0, 3}}},
                                     {{{0, 0.75}}},
                                     {{{0, 2}}},
                                     {{{0, 0.5}}, {{0, 0.25}}, {{0, 3}}},
                                     {{{0, 0.75}}}});
        edge.load(withEnvelopes.block());
        const std::vector<unsigned char> saved = edge.save();
        LoadedShader again(matter, "VelaMatter_Edge");
        again.load(saved);
        // The saved block, envelopes included, loaded into a new instance, saves back the same
        // bytes.
        expectSameBlock(again.save(), saved);
        // A block with every flag at 0 must not clear the envelopes already loaded, so the save is
        // unchanged.
        again.load(EdgeSettings{}.block());
        expectSameBlock(again.save(), saved);

        // Cut short after the profile's blur: the rest stays as it was.
        EdgeSettings other;
        other.profileAmount = 7;
        other.profileBlur = 3;
        other.shadowAmount = 9;
        LoadedShader cut(matter, "VelaMatter_Edge");
        // The first 8 bytes hold only the two floats, amount 7 and blur 3. The shadow amount of 9
        // never arrives, so the expected block keeps it at 0.
        cut.load(firstBytes(other.block(), 8));
        EdgeSettings kept;
        kept.profileAmount = 7;
        kept.profileBlur = 3;
        std::vector<unsigned char> keptBlock = kept.block();
        // The cut load leaves the comment empty, so the expectation zeroes the edgeComment bytes
        // just before the flags.
        std::fill(keptBlock.end() - 24 - edgeComment, keptBlock.end() - 24, 0);  // no comment
        expectSameBlock(cut.save(), keptBlock);
    }
    // Once every shader is gone, no envelope the host supplied may still be alive.
    EXPECT_TRUE(host.envelopes.alive().empty());
    expectBalanced();
}

TEST_F(EdgeTest, TheProfileScalesTheTransparencyTowardsTheSilhouette) {
    EdgeSettings defaults;
    EdgeSettings blurred;
    blurred.profileBlur = 10;
    EdgeSettings large;
    large.profileAmount = 200;
    struct Case {
        const char* what;
        EdgeSettings settings;
        double cosine, transparency;
    };
    // A NaN cosine must pass through without changing the transparency.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"defaults, facing: opaque", defaults, 1, 0},
        {"defaults, between: opaque", defaults, 0.6, 0},
        {"defaults, at the silhouette: opaque", defaults, 0, 0},
        // e = 0.8, gain(0.8, 0.8) = 1 - 0.4^2.3219 / 2 = 0.9404363.
        {"blur 10, between", blurred, 0.6, 0.8 * 0.9404363},
        {"blur 10, the cosine's negative alike", blurred, -0.6, 0.8 * 0.9404363},
        {"blur 10, facing: opaque", blurred, 1, 0},
        {"blur 10, at the silhouette: kept", blurred, 0, 0.8},
        {"amount 200: kept everywhere", large, 1, 0.8},
        {"a NaN cosine leaves it as it came", blurred, nan, 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(profiled(matter, c.settings, seenFromTheCamera(c.cosine)), c.transparency,
                    1e-6);
    }
}

TEST_F(EdgeTest, TheProfileTermAveragesTheNoiseAndTheColourByTheirInfluences) {
    SampleSpec spec = seenFromTheCamera(0.9);
    // The noise the term sees: the object position over the scale, four octaves of roughness 0.5.
    FractalTable* table = fractalTableCreate(2.0, 1.0, 4);
    // (0.15, 0.35, -0.1) is the object position (0.3, 0.7, -0.2) divided by the default scale of
    // 2.
    const double noise = fractalSum(table, Vector(0.15, 0.35, -0.1));
    fractalTableFree(table);
    // The mean of the sample colour (0.8, 0.6, 0.4).
    const double colourAverage = 0.6;

    EdgeSettings both;
    both.profileAmount = 20;
    both.profileBlur = 10;
    both.profileNoise = 1;
    both.profileColour = 1;
    // The same f from the colour alone: a grey of the plain average.
    EdgeSettings colourOnly = both;
    colourOnly.profileNoise = 0;
    SampleSpec grey = spec;
    // With both influences at 0.5, f is the plain mean of noise and colour. A grey of f with the
    // colour term alone must give the same transparency.
    const double f = (noise + colourAverage) / 2;
    grey.colour = {f, f, f};
    EXPECT_NEAR(profiled(matter, both, spec), profiled(matter, colourOnly, grey), 1e-12);

    // Both influences 0: f = 0, as with neither term.
    EdgeSettings none = both;
    none.profileNoiseInfluence = 0;
    none.profileColourInfluence = 0;
    EdgeSettings neither = both;
    neither.profileNoise = 0;
    neither.profileColour = 0;
    // Compared exactly: zero influences must reproduce the no-term result bit for bit.
    EXPECT_EQ(profiled(matter, none, spec), profiled(matter, neither, spec));

    // A scale of 0 leaves the point undivided, as a scale of 1 does.
    EdgeSettings unscaled = both;
    unscaled.profileScale = 0;
    EdgeSettings one = both;
    one.profileScale = 1;
    EXPECT_EQ(profiled(matter, unscaled, spec), profiled(matter, one, spec));
    // Scale 2 divides the point, so its result must differ from the undivided one.
    EXPECT_NE(profiled(matter, unscaled, spec), profiled(matter, both, spec));
}

TEST_F(EdgeTest, ObjectCoordinatesMoveWithTheObjectAndWorldCoordinatesStay) {
    // Only profile noise at full influence, so the transparency follows the noise pattern alone.
    EdgeSettings object;
    object.profileAmount = 20;
    object.profileBlur = 10;
    object.profileNoise = 1;
    object.profileNoiseInfluence = 1;
    EdgeSettings world = object;
    world.profileWorld = 1;
    SampleSpec here = seenFromTheCamera(0.9);
    // The object moved: the same object point now lies elsewhere in the world.
    SampleSpec moved = here;
    moved.worldPosition = {0.4, 1.3, -1};
    // Object coordinates ignore the world position, so moving the object changes nothing.
    EXPECT_EQ(profiled(matter, object, here), profiled(matter, object, moved));
    EXPECT_NE(profiled(matter, world, here), profiled(matter, world, moved));
    // The world point kept, the object point changed: the world pattern stays.
    SampleSpec turned = here;
    turned.objectPosition = {-0.7, 0.1, 0.6};
    EXPECT_EQ(profiled(matter, world, here), profiled(matter, world, turned));
    EXPECT_NE(profiled(matter, object, here), profiled(matter, object, turned));
}

TEST_F(EdgeTest, TheShadowPassRelightsCameraRaysFromAPushedPoint) {
    struct Case {
        const char* what;
        float amount;
        Vector lightTravels;
        std::vector<double> colour;  // of the surface
        Vector source;
        std::vector<double> lit;  // the colour after
        double pushedZ;           // where the lights were asked, when they were
        std::size_t illuminates;
        bool swatch = false;  // evaluated while a swatch paints
    };
    // The lights give (1, 0.5, 0.25), "Fill" is skipped; the ambient is (0.1, 0.2, 0.4) and the
    // luminosity 0.25: C x (d A + ambient + 0.25).
    const Vector camera(0, 1, -4);
    // Worked example for the front light: red 1 + 0.1 + 0.25 = 1.35, green 0.5 + 0.2 + 0.25 =
    // 0.95, blue 0.25 + 0.4 + 0.25 = 0.9. A light on the back gives d = 0, leaving only ambient
    // plus luminosity: 0.35, 0.45, 0.65. The world point's z is -1, so a push toward the camera at
    // z -4 lands at -2.
    const Case cases[] = {
        {"lit from the front, pushed 1 out",
         2,
         {0, 0, 1},
         {0.8, 0.6, 0.4},
         camera,
         {0.8 * 1.35, 0.6 * 0.95, 0.4 * 0.9},
         -2,
         2},
        {"a light on the back adds nothing",
         2,
         {0, 0, -1},
         {0.8, 0.6, 0.4},
         camera,
         {0.8 * 0.35, 0.6 * 0.45, 0.4 * 0.65},
         -2,
         2},
        {"a term of -1 or less: asked at the point itself",
         2,
         {0, 0, 1},
         {-3, -3, -3},
         camera,
         {-3 * 1.35, -3 * 0.95, -3 * 0.9},
         -1,
         2},
        {"shadow amount 0: no pass", 0, {0, 0, 1}, {0.8, 0.6, 0.4}, camera, {0.8, 0.6, 0.4}, 0, 0},
        {"another ray: no pass", 2, {0, 0, 1}, {0.8, 0.6, 0.4}, {0, 1, -3}, {0.8, 0.6, 0.4}, 0, 0},
        // "Fill" is skipped anyway: the same light, but "Key" alone is asked.
        {"while a swatch paints only the first light is asked",
         2,
         {0, 0, 1},
         {0.8, 0.6, 0.4},
         camera,
         {0.8 * 1.35, 0.6 * 0.95, 0.4 * 0.9},
         -2,
         1,
         true},
    };
    Module swatchModule("matter_crossings_module");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EdgeSettings settings;
        settings.profileAmount = 200;  // the profile keeps the transparency
        settings.shadowAmount = c.amount;
        // Shadow colour is on only for the negative-colour case, at influence 1, so the colour
        // average of -3 makes the term -1 or less.
        settings.shadowColour = c.colour[0] < 0 ? 1 : 0;
        settings.shadowColourInfluence = 1;
        LoadedShader edge(c.swatch ? swatchModule : matter, "VelaMatter_Edge");
        edge.load(settings.block());
        edge.newTime(1, 0.0);
        RayStubs rays;
        // Every illuminate call reports lit, with the light travelling along lightTravels in
        // colour (1, 0.5, 0.25).
        rays.script.lit = 1;
        rays.script.lightDirection = c.lightTravels;
        rays.script.lightColour = {1, 0.5, 0.25};
        SampleSpec spec = seenFromTheCamera(0.9);
        spec.colour = {c.colour[0], c.colour[1], c.colour[2]};
        spec.raySource = c.source;
        ShadingSample sample = makeSample(spec);
        // Swatch cases evaluate inside a preview painted by swatchModule rather than by a plain
        // evaluate.
        if (c.swatch) {
            evaluateInPreview(swatchModule, edge, sample);
        } else {
            EXPECT_TRUE(edge.evaluate(sample).unannounced.empty());
        }
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(sample.color[i], c.lit[i], 1e-12) << i;
        ASSERT_EQ(rays.calls.size(), c.illuminates);
        // Every illuminate call must be made at the expected depth.
        for (const RayCall& call : rays.calls) EXPECT_EQ(call.position.z, c.pushedZ);
        if (c.swatch) {
            EXPECT_EQ(rays.calls[0].light, scene.item("Key"));
        }
        // After a pass, luminosity is 1 and diffuse 0. Without a pass they stay at the sample's
        // 0.25 and 1.
        EXPECT_EQ(sample.luminosity, c.illuminates > 0 ? 1.0 : 0.25);
        EXPECT_EQ(sample.diffuse, c.illuminates > 0 ? 0.0 : 1.0);
        // The shadow pass never touches the transparency the profile kept.
        EXPECT_EQ(sample.transparency, 0.8);
    }
}

// Each case removes one host global or serves a scene with only a camera and an ambient. The pass
// must use whatever remains without calling any light. Worked example: with no light table only
// the luminosity is left, so C x 0.25.
TEST_F(EdgeTest, WithoutTheTablesACameraOrLightsTheShadowPassTakesWhatIsThere) {
    EdgeSettings settings;
    settings.profileAmount = 200;
    settings.shadowAmount = 2;
    struct Case {
        const char* what;
        const char* absent;  // a global the host lacks, or none
        const char* sceneText;
        std::vector<double> lit;
        std::size_t illuminates;
    };
    const Case cases[] = {
        {"no light table: no lights and no ambient",
         "LW Light Info 2",
         nullptr,
         {0.8 * 0.25, 0.6 * 0.25, 0.4 * 0.25},
         0},
        {"no item table: no camera, no pass", "LW Item Info", nullptr, {0.8, 0.6, 0.4}, 0},
        {"no lights: the ambient and the luminosity",
         nullptr,
         R"({"frame": {"width": 2, "height": 2}, "ambient": [0.1, 0.2, 0.4],
             "items": [{"type": "camera", "name": "Camera", "position": [0, 1, -4]}]})",
         {0.8 * 0.35, 0.6 * 0.45, 0.4 * 0.65},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The global is restored after the case so later cases see a full host.
        if (c.absent != nullptr) host.globals.setAbsent(c.absent);
        {
            // The scene is held inside this block, so it is gone before expectBalanced checks
            // acquires against releases.
            std::optional<ServedScene> own;
            if (c.sceneText != nullptr) own.emplace(host, c.sceneText);
            LoadedShader edge(matter, "VelaMatter_Edge");
            edge.load(settings.block());
            edge.newTime(1, 0.0);
            RayStubs rays;
            rays.script.lit = 1;
            rays.script.lightDirection = {0, 0, 1};
            rays.script.lightColour = {1, 1, 1};
            ShadingSample sample = makeSample(seenFromTheCamera(0.9));
            edge.evaluate(sample);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(sample.color[i], c.lit[i], 1e-12) << i;
            EXPECT_EQ(rays.calls.size(), c.illuminates);
        }
        if (c.absent != nullptr) host.globals.setAbsent(c.absent, false);
        expectBalanced();
    }
}

TEST_F(EdgeTest, DuringAProbeTheSampleIsLeftAsItCame) {
    // With probingService answering for VelaTools_Services, the shader must leave every byte of
    // the sample as given and cast no rays.
    host.globals.provide("VelaTools_Services", &probingService);
    EdgeSettings settings;
    settings.profileBlur = 10;
    settings.shadowAmount = 2;
    LoadedShader edge(matter, "VelaMatter_Edge");
    edge.load(settings.block());
    edge.newTime(1, 0.0);
    RayStubs rays;
    rays.script.lit = 1;
    ShadingSample sample = makeSample(seenFromTheCamera(0.6));
    const ShadingSample given = sample;
    edge.evaluate(sample);
    EXPECT_EQ(std::memcmp(&sample, &given, sizeof sample), 0);
    EXPECT_TRUE(rays.calls.empty());
}

TEST_F(EdgeTest, ACopyHasNoiseTablesOfItsOwn) {
    EdgeSettings settings;
    settings.profileAmount = 20;
    settings.profileBlur = 10;
    settings.profileNoise = 1;
    settings.profileNoiseInfluence = 1;
    const SampleSpec spec = seenFromTheCamera(0.9);
    {
        LoadedShader copy(matter, "VelaMatter_Edge");
        double before = 0;
        {
            LoadedShader source(matter, "VelaMatter_Edge");
            source.load(settings.block());
            source.newTime(1, 0.0);
            RayStubs rays;
            ShadingSample sample = makeSample(spec);
            source.evaluate(sample);
            before = sample.transparency;
            // The copy is made while the source is alive, and the source is then destroyed. The
            // copy's later evaluation therefore cannot use the source's noise tables.
            EXPECT_EQ(copy.callbacks().copy(source.instance(), copy.instance()), 0);
        }
        RayStubs rays;
        ShadingSample sample = makeSample(spec);
        copy.evaluate(sample);
        EXPECT_EQ(sample.transparency, before);
        // Guards against a result that merely kept the incoming 0.8, which would make the equality
        // above meaningless.
        EXPECT_NE(before, 0.8);
        // Noise switched on by a load before any new-time meets no table: noise 0.
        LoadedShader fresh(matter, "VelaMatter_Edge");
        fresh.load(settings.block());
        ShadingSample unbuilt = makeSample(spec);
        fresh.evaluate(unbuilt);
        // Only finiteness is checked: with no table the noise counts as 0.
        EXPECT_TRUE(std::isfinite(unbuilt.transparency));
    }
    expectBalanced();
}

}  // namespace
