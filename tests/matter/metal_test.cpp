// VelaMatter_Metal through the loaded module: its settings block, its frame values and its
// reflections, one sample at a time with scripted ray functions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "library/color.h"
#include "tests/matter/matter_test.h"
#include "water/water_noise.h"

namespace {

using MetalTest = MatterTest;

constexpr double halfRoot = 0.7071067811865476;  // the square root of 1/2

// The Metal block: tint mode, blurring, samples, spread, the tint colour's words, both
// envelope-present flags, the comment.
std::vector<unsigned char> metalBlock(int tint, int blurring, int samples, float spread,
                                      std::vector<int> colour = {255, 224, 122},
                                      std::vector<int> flags = {0, 0}) {
    // Each word takes four bytes, and the comment fills a 256-byte field holding "metal"; colour
    // and flags default to the gold and no envelopes.
    Block b;
    b.word(tint).word(blurring).word(samples).real(spread);
    for (int c : colour) b.word(c);
    for (int f : flags) b.word(f);
    return b.comment(256, "metal").bytes();
}

// Seen from (0, 1, -1) at the origin, under a floor's normal: the mirrored ray goes up and away,
// (0, 1, 1) / sqrt 2.
SampleSpec seenAtFortyFive(ItemId object) {
    // With mirror 1 the sample's colour ends as the reflection alone, multiplied by the tint when
    // there is one.
    return {.objectPosition = {0.25, 0.5, -0.75},
            .raySource = {0, 1, -1},
            .cosine = halfRoot,
            .object = object,
            .colour = {0.8, 0.6, 0.4},
            .mirror = 1};
}

// Asked for version 3, activate answers 1 and leaves the table's create callback null, so no
// shader is handed out.
TEST_F(MetalTest, AnswersItsFlagsAndDescriptionAndTakesVersionTwoOnly) {
    LoadedShader metal(matter, "VelaMatter_Metal");
    EXPECT_EQ(metal.flags(), 0x402);
    EXPECT_STREQ(metal.callbacks().description(metal.instance()), "VelaMatter Metal");
    HandlerTable table{};
    EXPECT_EQ(
        matter.activate("ShaderHandler", "VelaMatter_Metal", 3, StandInHost::globalFunc(), &table),
        1);
    EXPECT_EQ(table.shader.create, nullptr);
}

TEST_F(MetalTest, SavesTheDefaultsAndReadsBackWhatItSaved) {
    {
        LoadedShader metal(matter, "VelaMatter_Metal");
        // None, off, 5 rays, 2 degrees (0x40000000), the gold (255, 224, 122), no envelopes.
        std::vector<unsigned char> expected = {0,    0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 5,
                                               0x40, 0, 0, 0,   0, 0, 0, 255, 0, 0, 0, 224,
                                               0,    0, 0, 122, 0, 0, 0, 0,   0, 0, 0, 0};
        // The empty comment: 256 zero bytes after the nine words.
        expected.resize(expected.size() + 256, 0);
        expectSameBlock(metal.save(), expected);

        // Both envelopes present: the host hands their keys over in place of their blocks.
        host.envelopes.supplyOnLoad({{{{0, 4.5}}}, {{{0, 10}}, {{0, 20}}, {{0, 30}}}});
        metal.load(metalBlock(2, 1, 9, 3.5f, {10, 20, 30}, {1, 1}));
        const std::vector<unsigned char> saved = metal.save();
        LoadedShader again(matter, "VelaMatter_Metal");
        again.load(saved);
        expectSameBlock(again.save(), saved);
        // Words are big-endian, so byte 3 of word 0 holds the tint mode and byte 3 of word 2 holds
        // the sample count.
        EXPECT_EQ(saved[0 * 4 + 3], 2);
        EXPECT_EQ(saved[2 * 4 + 3], 9);

        // A colour word at the end of the int range saves back as it was read.
        again.load(metalBlock(0, 0, 5, 2.0f, {2147483647, -2147483647 - 1, 0}));
        const std::vector<unsigned char> extreme = again.save();
        // Byte 0 of words 4 and 5, the first two colour words: 0x7F for the largest int and 0x80
        // for the smallest, read and written without clamping.
        EXPECT_EQ(extreme[4 * 4], 0x7F);
        EXPECT_EQ(extreme[5 * 4], 0x80);

        // A flag of 0 takes the envelope away.
        again.load(metalBlock(0, 0, 5, 2.0f));
        // Saving exactly the block with both flags 0 shows that the envelopes from the earlier
        // load are gone.
        expectSameBlock(again.save(), metalBlock(0, 0, 5, 2.0f));
    }
    // Once both instances are gone, no envelope is left alive and every global acquired has been
    // released.
    EXPECT_TRUE(host.envelopes.alive().empty());
    expectBalanced();
}

TEST_F(MetalTest, ABlockCutShortKeepsWhatItDoesNotReach) {
    LoadedShader metal(matter, "VelaMatter_Metal");
    host.envelopes.supplyOnLoad({{{{0, 4.5}}}});
    metal.load(metalBlock(0, 0, 5, 2.0f, {255, 224, 122}, {1, 0}));
    // Tint mode, blurring and samples come, then half the spread's word: the spread, the tint,
    // both envelopes and the comment stay as they were.
    metal.load(firstBytes(metalBlock(1, 1, 7, 8.0f, {1, 2, 3}, {0, 0}), 14));
    const std::vector<unsigned char> saved = metal.save();
    // Spread 2 and the gold come from the first load, as do the spread flag 1 and the comment
    // "metal"; the first 32 bytes are the eight words up to the spread's flag.
    const std::vector<unsigned char> expected = metalBlock(1, 1, 7, 2.0f, {255, 224, 122}, {1, 0});
    expectSameBlock(firstBytes(saved, 32), firstBytes(expected, 32));
    // The spread envelope's block follows its flag, then the colour's flag 0 and the comment.
    ASSERT_GT(saved.size(), expected.size());
    // The last 260 bytes are the colour's flag word followed by the 256-byte comment.
    expectSameBlock(std::vector<unsigned char>(saved.end() - 260, saved.end()),
                    std::vector<unsigned char>(expected.end() - 260, expected.end()));
}

TEST_F(MetalTest, WithoutEnvelopesTheHostGetsNoInstance) {
    host.globals.setAbsent("EnvelopeHandler");
    // Construction throws EffectError, and the globals already taken are still released.
    EXPECT_THROW(LoadedShader(matter, "VelaMatter_Metal"), EffectError);
    expectBalanced();
}

TEST_F(MetalTest, TheFramesTintComesFromTheColourOrItsEnvelopeInUnitScale) {
    struct Case {
        const char* what;
        std::vector<EnvelopeChannel> envelope;  // none: the tint colour
        Color tint;
    };
    const Case cases[] = {
        {"the gold", {}, {1.0f, 224 * byteToUnit, 122 * byteToUnit, unitScale}},
        {"510 clamps to 1, a negative channel to 0",
         {{{0, 510}}, {{0, -20}}, {{0, 51}}},
         {1.0f, 0.0f, 51 * byteToUnit, unitScale}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedShader metal(matter, "VelaMatter_Metal");
        // Flags (0, 1): only the colour has an envelope, so the host hands over just one.
        if (!c.envelope.empty()) {
            host.envelopes.supplyOnLoad({c.envelope});
            metal.load(metalBlock(2, 0, 5, 2.0f, {255, 224, 122}, {0, 1}));
        } else {
            metal.load(metalBlock(2, 0, 5, 2.0f));
        }
        metal.newTime(1, 0.0);
        RayStubs rays;
        // A white trace under tint 2 and mirror 1 leaves the sample's colour equal to the tint
        // itself; for the gold, green is 224 * byteToUnit.
        rays.script.traceColour = {1, 1, 1};
        ShadingSample sample = makeSample(seenAtFortyFive(ball()));
        metal.evaluate(sample);
        EXPECT_FLOAT_EQ(static_cast<float>(sample.color[0]), c.tint.r);
        EXPECT_FLOAT_EQ(static_cast<float>(sample.color[1]), c.tint.g);
        EXPECT_FLOAT_EQ(static_cast<float>(sample.color[2]), c.tint.b);
    }
}

TEST_F(MetalTest, TheReflectionIsOneRayOrABundleOverTheCone) {
    const Vector R(0, halfRoot, halfRoot);
    const Vector objectPosition(0.25, 0.5, -0.75);
    // Ray 0 of the bundle: R bent by the point's jitter for i = 0, t = tan 10 degrees.
    Vector jitter = hashNoiseVector(objectPosition, 0.0f);
    if (jitter.dot(R) < 0) jitter = jitter * -1.0;
    Vector bent = R + jitter * std::tan(10 * 3.141592653589793 / 180);
    bent.normalize();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        int blurring, samples;
        float spread;
        std::vector<Vector> directions;
        double colour;  // of every channel, the trace seeing 0.5 grey
    };
    // Samples 0 traces nothing and leaves white; a spread of 0, or a NaN spread, sends every ray
    // along R; a single ray at spread 10 is R bent by the jitter at objectPosition times tan 10
    // degrees, then normalised.
    const Case cases[] = {
        {"blur off: one ray along R", 0, 5, 2.0f, {R}, 0.5},
        {"no rays in the bundle: white", 1, 0, 2.0f, {}, 1.0},
        {"a cone of 0: every ray along R", 1, 3, 0.0f, {R, R, R}, 0.5},
        {"a spread that is not finite traces as 0", 1, 2, nan, {R, R}, 0.5},
        {"one ray, bent by the first jitter", 1, 1, 10.0f, {bent}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedShader metal(matter, "VelaMatter_Metal");
        metal.load(metalBlock(0, c.blurring, c.samples, c.spread));
        metal.newTime(1, 0.0);
        RayStubs rays;
        rays.script.traceColour = {0.5, 0.5, 0.5};
        rays.script.traceDistance = -1;  // nothing hit: the colour counts all the same
        ShadingSample sample = makeSample(seenAtFortyFive(ball()));
        const SampleRun run = metal.evaluate(sample);
        EXPECT_TRUE(run.unannounced.empty());
        ASSERT_EQ(rays.calls.size(), c.directions.size());
        for (std::size_t i = 0; i < c.directions.size(); ++i) {
            EXPECT_EQ(rays.calls[i].function, RayCall::trace);
            EXPECT_EQ(rays.calls[i].position.length(), 0.0);  // from the world position
            EXPECT_NEAR(rays.calls[i].direction.x, c.directions[i].x, 1e-12);
            EXPECT_NEAR(rays.calls[i].direction.y, c.directions[i].y, 1e-12);
            EXPECT_NEAR(rays.calls[i].direction.z, c.directions[i].z, 1e-12);
        }
        // Tint 0 and mirror 1: each channel is the average of the traces, 0.5, or 1 when there
        // were no traces.
        for (double channel : sample.color) EXPECT_NEAR(channel, c.colour, 1e-7);
        // Evaluate leaves mirror at 0 once the reflection is mixed into the colour.
        EXPECT_EQ(sample.mirror, 0.0);
    }
}

TEST_F(MetalTest, TheReflectionMixesIntoTheColourByTheMirrorValue) {
    struct Case {
        const char* what;
        int tint;
        double mirror;
        std::vector<double> surface, colour;
        int traces;
    };
    // The trace sees (0.2, 0.4, 0.6); the gold tint is (1, 0.8784, 0.4784).
    const float goldG = 224 * byteToUnit, goldB = 122 * byteToUnit;
    // colour = surface * (1 - mirror) + trace * tint * mirror; for the surface tint at half
    // mirror, green is 1 * 0.5 + 0.4 * 1 * 0.5 = 0.7 and red is 0.5 * 0.5 + 0.2 * 0.5 * 0.5 = 0.3.
    const Case cases[] = {
        {"half mirror, no tint: the average", 0, 0.5, {0.8, 0.6, 0.4}, {0.5, 0.5, 0.5}, 1},
        {"full mirror: the reflection alone", 0, 1, {0.8, 0.6, 0.4}, {0.2, 0.4, 0.6}, 1},
        {"solid tint", 2, 1, {0.8, 0.6, 0.4}, {0.2, 0.4 * goldG, 0.6 * goldB}, 1},
        {"tinted by a black surface: black", 1, 1, {0, 0, 0}, {0, 0, 0}, 1},
        {"tinted by the surface, half mirror", 1, 0.5, {0.5, 1, 0}, {0.3, 0.7, 0}, 1},
        {"no mirror: nothing traced", 0, 0, {0.8, 0.6, 0.4}, {0.8, 0.6, 0.4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedShader metal(matter, "VelaMatter_Metal");
        metal.load(metalBlock(c.tint, 0, 5, 2.0f));
        metal.newTime(1, 0.0);
        RayStubs rays;
        rays.script.traceColour = {0.2, 0.4, 0.6};
        SampleSpec spec = seenAtFortyFive(ball());
        spec.mirror = c.mirror;
        spec.colour = {c.surface[0], c.surface[1], c.surface[2]};
        ShadingSample sample = makeSample(spec);
        const SampleRun run = metal.evaluate(sample);
        EXPECT_TRUE(run.unannounced.empty());
        EXPECT_EQ(rays.calls.size(), static_cast<std::size_t>(c.traces));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(sample.color[i], c.colour[i], 1e-7) << i;
        EXPECT_EQ(sample.mirror, 0.0);
    }
}

TEST_F(MetalTest, EachReflectionLeavesOneCrossingWithItsBlur) {
    Module crossingsModule("matter_crossings_module");
    // This module serves the crossings global, which records each reflection.
    const MatterCrossings* crossings = crossingsOf(crossingsModule);
    ASSERT_NE(crossings, nullptr);
    LoadedShader metal(crossingsModule, "VelaMatter_Metal");
    metal.load(metalBlock(0, 1, 7, 3.5f));
    metal.newTime(1, 0.0);
    RayStubs rays;
    SampleSpec spec = seenAtFortyFive(ball());
    spec.pixelX = 3;
    spec.pixelY = 4;
    spec.worldPosition = {1, 2, 3};
    spec.raySource = {1, 3, 2};
    ShadingSample sample = makeSample(spec);
    metal.evaluate(sample);
    // Without a mirror no record comes.
    spec.worldPosition = {5, 5, 5};
    spec.mirror = 0;
    ShadingSample dull = makeSample(spec);
    metal.evaluate(dull);
    EXPECT_EQ(crossings->count(), 1);
    double direction[3], origin[3];
    unsigned char blurFlag = 0;
    float blurAngle = 0;
    int count = 0;
    // Looked up by pixel (3, 4) and the first sample's world position: the direction is the
    // mirrored R, the origin's x and z match the world position (1, 2, 3), and the blur flag, the
    // 3.5 spread and the 7 samples come from the block.
    ASSERT_TRUE(crossings->find(3, 4, sample.worldPosition, direction, origin, &blurFlag,
                                &blurAngle, &count));
    EXPECT_NEAR(direction[1], halfRoot, 1e-15);
    EXPECT_NEAR(direction[2], halfRoot, 1e-15);
    EXPECT_EQ(origin[0], 1.0);
    EXPECT_EQ(origin[2], 3.0);
    EXPECT_EQ(blurFlag, 1);
    EXPECT_EQ(blurAngle, 3.5f);
    EXPECT_EQ(count, 7);
}

TEST_F(MetalTest, OutsideTheSceneOrDuringAProbeTheSampleIsLeftAsItCame) {
    struct Case {
        const char* what;
        bool sceneObject, probing;
    };
    const Case cases[] = {{"an object outside the scene", false, false},
                          {"a probe in flight", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The probe service answers that a probe is in flight; it is withdrawn at the end of each
        // case, so it reaches only this one.
        if (c.probing) host.globals.provide("VelaTools_Services", &probingService);
        LoadedShader metal(matter, "VelaMatter_Metal");
        metal.newTime(1, 0.0);
        RayStubs rays;
        SampleSpec spec = seenAtFortyFive(c.sceneObject ? ball() : nullptr);
        spec.mirror = 0.5;
        ShadingSample sample = makeSample(spec);
        const ShadingSample given = sample;
        metal.evaluate(sample);
        // Compared byte for byte: no field of the sample, the mirror included, is touched.
        EXPECT_EQ(std::memcmp(&sample, &given, sizeof sample), 0);
        EXPECT_TRUE(rays.calls.empty());
        host.globals.withdraw("VelaTools_Services");
    }
}

TEST_F(MetalTest, WhileASwatchPaintsTheReflectionFollowsTheNormalOfAnyObject) {
    // The crossings module also serves the preview global that evaluateInPreview needs.
    Module swatchModule("matter_crossings_module");
    LoadedShader metal(swatchModule, "VelaMatter_Metal");
    metal.newTime(1, 0.0);
    RayStubs rays;
    rays.script.traceColour = {0.2, 0.4, 0.6};
    // No scene object, seen from anywhere, a normal not of unit length: the ray goes along it.
    SampleSpec spec = seenAtFortyFive(nullptr);
    spec.worldNormal = {0, 2, 0};
    spec.raySource = {3, -7, 11};
    ShadingSample sample = makeSample(spec);
    evaluateInPreview(swatchModule, metal, sample);
    ASSERT_EQ(rays.calls.size(), 1u);
    // The normal (0, 2, 0) is traced as given, neither normalised nor mirrored about the view from
    // raySource.
    EXPECT_EQ(rays.calls[0].direction.x, 0.0);
    EXPECT_EQ(rays.calls[0].direction.y, 2.0);
    EXPECT_EQ(rays.calls[0].direction.z, 0.0);
    // Tint 0 and mirror 1: the colour is the trace's (0.2, 0.4, 0.6).
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(sample.color[i], 0.2 * (i + 1), 1e-7) << i;
    EXPECT_EQ(sample.mirror, 0.0);

    // After the paint the same sample is outside the scene again: left as it came.
    ShadingSample later = makeSample(spec);
    const ShadingSample given = later;
    metal.evaluate(later);
    EXPECT_EQ(std::memcmp(&later, &given, sizeof later), 0);
}

TEST_F(MetalTest, EnvelopesAreAcquiredAndReleasedAlikeAcrossCopies) {
    {
        LoadedShader from(matter, "VelaMatter_Metal");
        host.envelopes.supplyOnLoad({{{{0, 4.5}}}, {{{0, 10}}, {{0, 20}}, {{0, 30}}}});
        from.load(metalBlock(2, 1, 9, 3.5f, {10, 20, 30}, {1, 1}));
        from.newTime(1, 0.0);
        LoadedShader to(matter, "VelaMatter_Metal");
        // copy answers 0 and carries the whole block, both envelopes included, into the target.
        EXPECT_EQ(to.callbacks().copy(from.instance(), to.instance()), 0);
        expectSameBlock(to.save(), from.save());
    }
    // Copying must leave no envelope alive and no acquire unreleased once both instances are gone.
    EXPECT_TRUE(host.envelopes.alive().empty());
    expectBalanced();
}

}  // namespace
