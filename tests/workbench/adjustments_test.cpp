// VelaWorkbench_Adjustments through the loaded module: its text settings block with the envelopes
// in block order, the adjusted frame through the stand-in host's image-filter pass, the blend by
// the special buffer, the envelopes' clamps and the progress.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/filter_passes.h"
#include "host/loader.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "tests/forced_workers.h"
#include "tests/loaded_handler.h"
#include "tests/render_example.h"
#include "tests/workbench/adjustments_step_by_step.h"

namespace {
using ::testing::ElementsAre;
using Call = FilterPassLog::MonitorCall;

const std::vector<std::string> defaultBlock = {"0 0 0 0 0 1 0 255 0 255 0", "//",
                                               "0 0 0 0 0 0 0 0 0 0"};

// ---- The filter, loaded as the host loads it ---------------------------------------------------

struct AdjustmentsTest : ::testing::Test {
    void SetUp() override {
        HandlerTable table;
        ASSERT_NO_FATAL_FAILURE(activateLoadedHandler(workbench, imageFilterHandlerClass,
                                                      "VelaWorkbench_Adjustments", 2, table));
        adjustments = table.imageFilter;
    }

    void TearDown() override { expectNothingLeft(host); }

    void* create() {
        void* instance = adjustments.create();
        EXPECT_NE(instance, nullptr);
        return instance;
    }
    void* created(std::vector<std::string> block) {
        void* instance = create();
        TextLoadStream stream(std::move(block));
        adjustments.load(instance, stream.record());
        return instance;
    }
    std::vector<std::string> saved(void* instance) {
        TextSaveStream block;
        adjustments.save(instance, block.record());
        // The filter's own three lines; the envelopes' blocks are the host's.
        for (std::size_t i = 0; i < 3 && i < block.writes().size(); ++i) {
            EXPECT_EQ(block.writes()[i].count, 512);
        }
        return block.lines();
    }
    FrameBuffers process(void* instance, const FrameBuffers& source, FilterPassLog& log,
                         double time = 0, bool withMonitor = true) {
        FrameBuffers output;
        runImageFilter(adjustments, instance, source, output, time, withMonitor, {true}, log);
        EXPECT_THAT(log.errors, ElementsAre());
        return output;
    }
    // The frame through a fresh instance with the given first line, no envelopes.
    FrameBuffers adjusted(const std::string& values, const FrameBuffers& source) {
        void* instance = created({values, "//", "0 0 0 0 0 0 0 0 0 0"});
        FilterPassLog log;
        FrameBuffers output = process(instance, source, log);
        adjustments.destroy(instance);
        return output;
    }

    StandInHost host;
    Module workbench{"VelaWorkbench"};
    ImageFilterHandler adjustments{};
};

// Pixels in one row, each {r, g, b}; alpha 77 and special 0 everywhere.
FrameBuffers pixels(const std::vector<std::vector<int>>& colours) {
    FrameBuffers frame(static_cast<int>(colours.size()), 1);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        for (int c = 0; c < 3; ++c) frame.rgba[4 * i + c] = std::uint8_t(colours[i][c]);
        frame.rgba[4 * i + 3] = 77;
    }
    return frame;
}

// A 2 x 2 frame of the four pixels.
FrameBuffers square(const std::vector<std::vector<int>>& colours) {
    FrameBuffers row = pixels(colours);
    FrameBuffers frame(2, 2);
    frame.rgba = row.rgba;
    return frame;
}

// Every byte value in every channel, with alphas of their own.
FrameBuffers everyValue() {
    FrameBuffers frame(256, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 256; ++x) {
            std::uint8_t* p = frame.pixel(x, y);
            p[0] = std::uint8_t(x);
            p[1] = std::uint8_t((x * 7 + y) % 256);
            p[2] = std::uint8_t(255 - x);
            p[3] = std::uint8_t((x + 3 * y) % 256);
        }
    }
    return frame;
}

// ---- Settings block ---------------------------------------------------------------------------

TEST_F(AdjustmentsTest, TheDefaultBlockIsThreeLinesOf512Bytes) {
    void* instance = create();
    TextSaveStream block;
    adjustments.save(instance, block.record());
    ASSERT_EQ(block.writes().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        std::vector<unsigned char> expected(512, 0);
        std::memcpy(expected.data(), defaultBlock[i].data(), defaultBlock[i].size());
        EXPECT_EQ(block.writes()[i].bytes, expected) << defaultBlock[i];
    }
    EXPECT_STREQ(adjustments.description(instance), "VelaWorkbench Adjustments");
    EXPECT_EQ(adjustments.flags(instance), 0);
    adjustments.destroy(instance);
}

TEST_F(AdjustmentsTest, ValuesComeBackInTheirFormatAndTheLimitAsksForTheSpecialBuffer) {
    const std::vector<std::string> block = {"12.5 -30 90 1e-005 0.333333 2 10 240 5 250 1",
                                            "//warm evening", "0 0 0 0 0 0 0 0 0 0"};
    void* instance = created(block);
    EXPECT_EQ(saved(instance), block);
    EXPECT_EQ(adjustments.flags(instance), 1);
    adjustments.destroy(instance);

    // Any non-zero fifth integer sets the limit; it comes back as 1.
    instance = created({"0 0 0 0 0 1 0 255 0 255 7", "//", "0 0 0 0 0 0 0 0 0 0"});
    EXPECT_EQ(saved(instance)[0], "0 0 0 0 0 1 0 255 0 255 1");
    EXPECT_EQ(adjustments.flags(instance), 1);
    adjustments.destroy(instance);
}

TEST_F(AdjustmentsTest, EnvelopesFollowTheFlagsInBlockOrderLowBeforeHigh) {
    // Brightness, input low and input high animated: 20, 10 and 200 from time 0.
    const std::vector<std::string> block = {
        "0 0 0 0 0 1 0 255 0 255 0", "//levels", "1 0 0 0 0 0 1 1 0 0",
        "VelaEnvelope 7 1",          "1",        "0 20",
        "VelaEnvelope 8 1",          "1",        "0 10",
        "VelaEnvelope 9 1",          "1",        "0 200"};
    void* instance = created(block);
    EXPECT_EQ(host.envelopes.alive().size(), 3u);
    EXPECT_EQ(saved(instance), block);

    // 100 brightens to 150, which the levels 10..200 stretch to 187; swapped bounds would give 0.
    FilterPassLog log;
    EXPECT_EQ(process(instance, pixels({{100, 100, 100}}), log).rgba,
              pixels({{187, 187, 187}}).rgba);

    // A flag of 0 clears an envelope the instance held.
    TextLoadStream cleared(
        {"0 0 0 0 0 1 0 255 0 255 0", "//", "0 0 0 0 0 0 1 0 0 0", "VelaEnvelope 3 1", "1", "0 5"});
    adjustments.load(instance, cleared.record());
    EXPECT_EQ(saved(instance)[2], "0 0 0 0 0 0 1 0 0 0");
    EXPECT_EQ(host.envelopes.alive().size(), 1u);
    adjustments.destroy(instance);
}

TEST_F(AdjustmentsTest, DamagedOrShortBlocksKeepWhatTheyDoNotGive) {
    const std::vector<std::string> animated = {
        "5 0 0 0 0 1 0 255 0 255 1", "//kept", "1 0 0 0 0 0 0 0 0 0",
        "VelaEnvelope 4 1",          "1",      "0 20"};
    struct Case {
        const char* what;
        std::vector<std::string> block;
        std::vector<std::string> savedBack;
    };
    const Case cases[] = {
        {"cut after the values", {"7 8"}, {"7 8 0 0 0 1 0 255 0 255 1", "//kept", animated[2]}},
        {"cut after the comment",
         {"7", "//new"},
         {"7 0 0 0 0 1 0 255 0 255 1", "//new", animated[2]}},
        // A value that cannot be read fails the rest of the block: its flags count as 0.
        {"a value that is no number",
         {"7 x 3", "//", "1 0 0 0 0 0 0 0 0 0"},
         {"7 0 0 0 0 1 0 255 0 255 1", "//", "0 0 0 0 0 0 0 0 0 0"}},
        {"a comment without its slashes",
         {"7", "a", "0"},
         {"7 0 0 0 0 1 0 255 0 255 1", "//", "0 0 0 0 0 0 0 0 0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* instance = created(animated);
        TextLoadStream block(c.block);
        adjustments.load(instance, block.record());
        std::vector<std::string> lines = saved(instance);
        lines.resize(3);
        EXPECT_EQ(lines, c.savedBack);
        adjustments.destroy(instance);
    }
}

TEST_F(AdjustmentsTest, CopyLeavesTheDestinationAsItWas) {
    void* source = created({"50 0 0 0 0 1 0 255 0 255 1", "//source", "1 0 0 0 0 0 0 0 0 0",
                            "VelaEnvelope 2 1", "1", "0 20"});
    void* destination = create();
    EXPECT_EQ(adjustments.copy(source, destination), 0);
    EXPECT_EQ(saved(destination), defaultBlock);
    adjustments.destroy(source);
    adjustments.destroy(destination);
    adjustments.destroy(nullptr);
}

TEST_F(AdjustmentsTest, WithoutTheHostsEnvelopesThereIsNoInstance) {
    host.globals.setAbsent(envelopeHandlerGlobal);
    EXPECT_EQ(adjustments.create(), nullptr);
}

// ---- The adjusted frame -----------------------------------------------------------------------

TEST_F(AdjustmentsTest, AdjustsEveryPixelInOrderAndKeepsAlpha) {
    struct Case {
        const char* what;
        std::string values;
        std::vector<std::vector<int>> in, out;
    };
    const Case cases[] = {
        {"brightness 20", "20 0 0 0 0 1 0 255 0 255 0", {{0, 100, 205}}, {{50, 150, 255}}},
        {"hue 120 turns red into green",
         "0 0 120 0 0 1 0 255 0 255 0",
         {{255, 0, 0}},
         {{0, 255, 0}}},
        {"saturation 100", "0 0 0 100 0 1 0 255 0 255 0", {{100, 150, 200}}, {{45, 150, 255}}},
        {"lightness -50", "0 0 0 0 -50 1 0 255 0 255 0", {{1, 100, 255}}, {{0, 50, 127}}},
        {"shift 2 alone activates the levels",
         "0 0 0 0 0 2 0 255 0 255 0",
         {{16, 64, 255}},
         {{63, 127, 255}}},
        {"an output high of 300 stored is used as stored",
         "0 0 0 0 0 1 0 255 0 300 0",
         {{128, 0, 0}},
         {{150, 0, 0}}},
        // Brightness 20 gives (150, 150, 170); saturation 50 (k = 0.5) moves the outer channels
        // 10 apart and the middle one, equal to the smallest, with it: (140, 140, 180); then
        // lightness 50 lifts that halfway to white.
        {"brightness, saturation and lightness in order",
         "20 0 0 50 50 1 0 255 0 255 0",
         {{100, 100, 120}},
         {{197, 197, 217}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(adjusted(c.values, pixels(c.in)).rgba, pixels(c.out).rgba);
    }
}

TEST_F(AdjustmentsTest, DefaultsAndAShiftOfOneLeaveTheFrameByteForByte) {
    const FrameBuffers frame = everyValue();
    EXPECT_EQ(adjusted(defaultBlock[0], frame).rgba, frame.rgba);
    EXPECT_EQ(adjusted("0 0 0 0 0 1.0 0 255 0 255 0", frame).rgba, frame.rgba);
}

TEST_F(AdjustmentsTest, ContrastBeyondItsRangeHoldsBytesAboutTheFramesMean) {
    // The largest bytes 255, 45, 0 and 100 make the mean 100. -200 raises black to 200 and pulls
    // white to -55, held at 0 rather than wrapped to 201.
    const FrameBuffers frame = square({{255, 0, 0}, {45, 45, 45}, {0, 0, 0}, {100, 100, 100}});
    EXPECT_EQ(adjusted("0 -200 0 0 0 1 0 255 0 255 0", frame).rgba,
              square({{0, 200, 200}, {155, 155, 155}, {200, 200, 200}, {100, 100, 100}}).rgba);
}

TEST_F(AdjustmentsTest, TheLimitBlendsByTheSpecialBuffer) {
    // Brightness 20 makes 100 into 150. Special 128 is t = 0.50196: 100 x 0.49804 + 150 x 0.50196.
    FrameBuffers frame = pixels({{100, 100, 100}, {100, 100, 100}, {100, 100, 100}});
    frame.special = {0, 128, 255};
    const std::string values = "20 0 0 0 0 1 0 255 0 255 1";
    EXPECT_EQ(adjusted(values, frame).rgba,
              pixels({{100, 100, 100}, {125, 125, 125}, {150, 150, 150}}).rgba)
        << "in the strict buffer mode: the flags asked for the special buffer";
}

// 256 x 67 (67 rows: no count of several workers, nor the rows a worker takes at a time, splits
// them evenly): every byte value in every channel, alphas and special bytes of their own.
FrameBuffers everyValueInManyRows() {
    FrameBuffers frame(256, 67);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            std::uint8_t* p = frame.pixel(x, y);
            p[0] = std::uint8_t(x);
            p[1] = std::uint8_t((x * 7 + y * 31) % 256);
            p[2] = std::uint8_t((255 - x + y * 53) % 256);
            p[3] = std::uint8_t((x + 3 * y) % 256);
            frame.special[frame.index(x, y)] = std::uint8_t((x * 11 + y * 5) % 256);
        }
    }
    return frame;
}

// Every operation, the tables alone, hue with a desaturation and a full saturation limited by the
// special buffer, with one worker and several: the bytes of every pixel through every step in
// turn.
TEST_F(AdjustmentsTest, GivesTheStepByStepBytesWithOneWorkerAndMany) {
    using adjustments_step_by_step::Settings;
    const Settings cases[] = {
        {"every operation", 10, 30, 25, 40, -20, 1.5f, 12, 240, 8, 250, true},
        {"the tables alone", -15, -60, 0, 0, 35, 0.7f, 3, 200, 20, 230, false},
        {"hue and a desaturation", 0, 0, -140, -70, 0, 1, 0, 255, 0, 255, false},
        {"saturation and contrast by the special buffer", 0, 100, 0, 100, 0, 1, 0, 255, 0, 255,
         true},
    };
    const FrameBuffers source = everyValueInManyRows();
    for (const Settings& settings : cases) {
        Settings plain = settings;
        ImageFilterHandler stepByStep{};
        stepByStep.process = adjustments_step_by_step::process;
        FrameBuffers expected;
        FilterPassLog plainLog;
        runImageFilter(stepByStep, &plain, source, expected, 0, false, {}, plainLog);
        for (const int workers : {1, 3, 64}) {
            SCOPED_TRACE(testing::Message() << settings.name << ", " << workers << " workers");
            const ForcedWorkers forced(workers);
            EXPECT_EQ(adjusted(settings.line(), source).rgba, expected.rgba);
        }
    }
}

TEST_F(AdjustmentsTest, EnvelopeValuesAreHeldToTheirRanges) {
    struct Case {
        const char* what;
        std::string flags;
        double value;
        std::vector<std::vector<int>> in, out;
    };
    const Case cases[] = {
        // Brightness 100 leaves 0 at 254; 150 as stored would make it 255.
        {"brightness 150 acts as 100", "1 0 0 0 0 0 0 0 0 0", 150, {{0, 1, 2}}, {{254, 255, 255}}},
        {"hue 300 acts as 180", "0 0 1 0 0 0 0 0 0 0", 300, {{255, 0, 0}}, {{0, 255, 255}}},
        // 255 is the default: the levels stay off.
        {"output high 300 acts as 255",
         "0 0 0 0 0 0 0 0 0 1",
         300,
         {{128, 7, 255}},
         {{128, 7, 255}}},
        {"output high 99.9 is truncated to 99",
         "0 0 0 0 0 0 0 0 0 1",
         99.9,
         {{255, 0, 0}},
         {{99, 0, 0}}},
        {"the shift is taken as it is", "0 0 0 0 0 1 0 0 0 0", 2, {{64, 0, 0}}, {{127, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* instance = created({defaultBlock[0], "//", c.flags, "VelaEnvelope 1 1", "1",
                                  "0 " + std::to_string(c.value)});
        FilterPassLog log;
        EXPECT_EQ(process(instance, pixels(c.in), log).rgba, pixels(c.out).rgba);
        adjustments.destroy(instance);
    }
}

TEST_F(AdjustmentsTest, ReportsStepsOfTenAfterEveryTenthRowAndNothingWithoutAMonitor) {
    // Brightness 20 lifts 0 to 50; contrast 50 about the black frame's mean 0 doubles that.
    void* instance = created({"20 50 0 0 0 1 0 255 0 255 0", "//", "0 0 0 0 0 0 0 0 0 0"});
    FrameBuffers frame(2, 25);
    FilterPassLog log;
    process(instance, frame, log);
    std::vector<std::pair<Call::Kind, int>> calls;
    for (const Call& call : log.monitor) calls.emplace_back(call.kind, call.value);
    EXPECT_THAT(calls, ElementsAre(std::pair(Call::init, 25), std::pair(Call::step, 10),
                                   std::pair(Call::step, 10), std::pair(Call::step, 10),
                                   std::pair(Call::done, 0)));

    FilterPassLog unmonitored;
    const FrameBuffers output = process(instance, frame, unmonitored, 0, false);
    EXPECT_TRUE(unmonitored.monitor.empty());
    EXPECT_EQ(output.pixel(1, 24)[0], 100);

    // A frame without pixels has the mean 0 and nothing to write.
    FilterPassLog empty;
    process(instance, FrameBuffers(0, 0), empty);
    EXPECT_THAT(empty.monitor, testing::SizeIs(2)) << "init and done";
    adjustments.destroy(instance);
}

// ---- The demo: a still life adjusted whole, and only where the special buffer says --------------

TEST(AdjustmentsDemo, TheWholeFrameChangesAndTheLimitKeepsEverySurfaceButTheApple) {
    RenderLog plainLog, adjustedLog, limitedLog;
    const FrameBuffers plain = renderExample("still_life.json", plainLog);
    const FrameBuffers adjusted = renderExample("still_life_adjusted.json", adjustedLog);
    const FrameBuffers limited = renderExample("still_life_limited.json", limitedLog);
    // Both filtered scenes run in the strict buffer mode: only the limited one reads the special
    // buffer, and its flags ask for it.
    EXPECT_THAT(adjustedLog.errors, ElementsAre());
    EXPECT_THAT(limitedLog.errors, ElementsAre());
    ASSERT_EQ(adjusted.rgba.size(), plain.rgba.size());
    ASSERT_EQ(limited.rgba.size(), plain.rgba.size());

    std::size_t adjustedPixels = 0, applePixels = 0, changedApplePixels = 0;
    for (std::size_t p = 0; p < plain.special.size(); ++p) {
        const std::uint8_t* before = &plain.rgba[4 * p];
        const std::uint8_t* whole = &adjusted.rgba[4 * p];
        const std::uint8_t* only = &limited.rgba[4 * p];
        ASSERT_EQ(whole[3], before[3]) << "alpha at pixel " << p;
        ASSERT_EQ(only[3], before[3]) << "alpha at pixel " << p;
        if (!std::equal(before, before + 3, whole)) ++adjustedPixels;
        if (plain.special[p] == 0) {
            ASSERT_TRUE(std::equal(before, before + 3, only)) << "pixel " << p;
        } else {
            ++applePixels;
            // The red apple turns green.
            if (only[1] > only[0] && before[0] > before[1]) ++changedApplePixels;
        }
    }
    EXPECT_GT(adjustedPixels, plain.special.size() * 9 / 10);
    EXPECT_GT(applePixels, 1000u);
    EXPECT_GT(changedApplePixels, applePixels * 9 / 10);
}

}  // namespace
