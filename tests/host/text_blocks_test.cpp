// Every server that keeps its settings as text lines, through the stand-in's text stream, which
// answers each read as a line reader does: the length of the line, 0 for an empty one. No load
// may take that 0 for the end of the block; each block below has its free text empty and every
// envelope present, and must come back whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/effect.h"
#include "host/loader.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "tests/loaded_handler.h"

namespace {
using Lines = std::vector<std::string>;

// An envelope's block in the stand-in's text form: one channel, one key.
Lines envelope(int label) {
    return {"VelaEnvelope " + std::to_string(label) + " 1", "1", "0 " + std::to_string(label)};
}

Lines withEnvelopes(Lines block, int count) {
    for (int i = 1; i <= count; ++i) {
        const Lines lines = envelope(i);
        block.insert(block.end(), lines.begin(), lines.end());
    }
    return block;
}

struct Case {
    const char* what;
    const char* module;
    EffectClass kind;
    const char* server;
    int version;
    Lines block;
    int envelopes;
    // The lines that hold free text as "//" and the text: a host may hand them back empty.
    std::vector<std::size_t> slashed;
};

const Lines nightBlock = {
    "1.5 0.03", "1 1", "VelaEnvelope 1 1", "1", "0 1", "VelaEnvelope 2 1", "1", "0 2", "//"};

const Case cases[] = {
    {"Night", "VelaLight", EffectClass::imageFilter, "VelaLight_Night", 2, nightBlock, 2, {8}},
    {"Glare",
     "VelaLight",
     EffectClass::imageFilter,
     "VelaLight_Glare",
     2,
     withEnvelopes({"4 1 1 1 2.5 0.5 0.25", "//", "//", "1 1 1"}, 3),
     3,
     {1, 2}},
    {"the Beam filter",
     "VelaLight",
     EffectClass::pixelFilter,
     "VelaLight_Beam",
     3,
     [] {
         Lines block = withEnvelopes({"2.5 10 20 30 0  1 1", "//"}, 2);
         block.insert(block.end(), {"1", "//"});
         return block;
     }(),
     2,
     {1, 9}},
    {"the Beam shader",
     "VelaLight",
     EffectClass::shader,
     "VelaLight_Beam",
     3,
     withEnvelopes({"2.5 10 20 30 0  1 1", "//", "//"}, 2),
     2,
     {1, 2}},
    {"the Mist filter",
     "VelaLandscape",
     EffectClass::pixelFilter,
     "VelaLandscape_Mist",
     3,
     withEnvelopes({"//", "//", "0 1 0 200 200 200 1 0 0 10 0 1 0 100 0 25 100", "1 1 1 1 1 1"}, 6),
     6,
     {0, 1}},
    {"the Mist shader",
     "VelaLandscape",
     EffectClass::shader,
     "VelaLandscape_Mist",
     3,
     withEnvelopes({"//", "//", "0 1 0 200 200 200 1 0 0 10 0 1 0 100 0 25 100", "1 1 1 1 1 1"}, 6),
     6,
     {0, 1}},
    {"the Ocean displacement",
     "VelaWater",
     EffectClass::displacement,
     "VelaWater_Ocean",
     2,
     withEnvelopes({"1 50 100 0.75 0 10 0.25 4 1", "0 0 1 0", "//", "1 1 1 1"}, 4),
     4,
     {2}},
    {"the Submerge filter",
     "VelaWater",
     EffectClass::pixelFilter,
     "VelaWater_Submerge",
     3,
     withEnvelopes({"0 1 1 0 0 255 1 1 1 1", "//"}, 4),
     4,
     {1}},
    {"the Submerge shader",
     "VelaWater",
     EffectClass::shader,
     "VelaWater_Submerge",
     3,
     withEnvelopes({"0 1 1 0 0 255 1 1 1 1", "//"}, 4),
     4,
     {1}},
    {"Water Surface",
     "VelaWater",
     EffectClass::shader,
     "VelaWater_WaterSurface",
     2,
     withEnvelopes({"1 0 1.33 1", ""}, 1),
     1,
     {}},
    {"Adjustments",
     "VelaWorkbench",
     EffectClass::imageFilter,
     "VelaWorkbench_Adjustments",
     2,
     withEnvelopes({"0 0 0 0 0 1 0 255 0 255 0", "//", "1 1 1 1 1 1 1 1 1 1"}, 10),
     10,
     {1}},
    {"Bump Capture",
     "VelaWorkbench",
     EffectClass::imageFilter,
     "VelaWorkbench_BumpCapture",
     2,
     {"1 0", "//"},
     0,
     {1}},
    {"WrapAround",
     "VelaWorkbench",
     EffectClass::shader,
     "VelaWorkbench_WrapAround",
     2,
     {"//"},
     0,
     {0}},
    {"Distortion",
     "VelaWorkbench",
     EffectClass::shader,
     "VelaWorkbench_Distortion",
     2,
     withEnvelopes({"1 0 1", ""}, 1),
     1,
     {}},
};

struct TextBlocksTest : ::testing::Test {
    void TearDown() override { expectNothingLeft(host); }

    // The block loaded into a fresh instance, which then saves into out; answers whether the
    // load took every line, each envelope's too.
    bool loadedAndSaved(const Case& c, const Lines& block, TextSaveStream& out) {
        const Module module(c.module);
        Effect effect(module, c.kind, c.server, c.version, c.what);
        TextLoadStream in(block);
        EXPECT_EQ(effect.shader().load(effect.instance(), in.record()), 0);
        EXPECT_EQ(host.envelopes.alive().size(), static_cast<std::size_t>(c.envelopes));
        EXPECT_EQ(effect.shader().save(effect.instance(), out.record()), 0);
        return in.position() == block.size() && !in.overran();
    }

    StandInHost host;
};

TEST_F(TextBlocksTest, EmptyLinesEndNoBlockAndEveryEnvelopeComesBack) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextSaveStream saved;
        EXPECT_TRUE(loadedAndSaved(c, c.block, saved));
        EXPECT_EQ(saved.lines(), c.block);

        TextSaveStream again;
        EXPECT_TRUE(loadedAndSaved(c, saved.lines(), again));
        ASSERT_EQ(again.writes().size(), saved.writes().size());
        for (std::size_t i = 0; i < saved.writes().size(); ++i) {
            EXPECT_EQ(again.writes()[i].count, saved.writes()[i].count) << "record " << i;
            EXPECT_EQ(again.writes()[i].bytes, saved.writes()[i].bytes) << "record " << i;
        }

        // Handed back without its slashes, an empty free text is an empty line.
        if (c.slashed.empty()) continue;
        Lines bare = c.block;
        for (std::size_t line : c.slashed) bare[line].clear();
        TextSaveStream fromBare;
        EXPECT_TRUE(loadedAndSaved(c, bare, fromBare));
        EXPECT_EQ(fromBare.lines(), c.block);
    }
}

}  // namespace
