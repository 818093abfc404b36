// The pixel- and image-filter passes, driven through the test module "FilterProbe": its block
// steers what it does, and its saved block hands back what it was given.
#include "host/filter_passes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/loader.h"
#include "host/stand_in_host.h"
#include "host/streams.h"

namespace {
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Call = FilterPassLog::MonitorCall;

// These values are the probe module's mode numbers. They reach it as the second word of its
// settings block, so they must keep the same numbering as the module's own enums.
enum ImageMode : int { copyRows = 0, misuseMonitor = 1, outsideFrame = 2 };
enum PixelMode : int { swizzle = 0, badReads = 1 };
// Both flag bits together. The probe answers its flags callback with the first word of its block,
// so a strict pass hands over depth and the special buffer only when these bits are set.
constexpr int keepsBoth = filterKeepsDepth | filterKeepsSpecial;

// ---- The probe, loaded as the host loads a module ----------------------------------------------

std::vector<unsigned char> bigEndian(const std::vector<int>& words) {
    // Each int becomes four bytes, most significant first, which is the order saved() decodes. For
    // example, 3 becomes 00 00 00 03, and -1 goes through uint32 to become ff ff ff ff.
    std::vector<unsigned char> bytes;
    for (int word : words) {
        const auto bits = static_cast<std::uint32_t>(word);
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back((bits >> shift) & 0xff);
    }
    return bytes;
}

template <class Handler>
class Probe {
public:
    // The order matters. The class is activated into a zeroed table, the typed handler is copied
    // out, one instance is created, and then the flags and mode are loaded before any run uses
    // them.
    Probe(const char* className, int flags, int mode) {
        HandlerTable table;
        // Zeroing leaves every slot that activation does not fill as null, so the copied handler
        // has no stray callbacks.
        std::memset(&table, 0, sizeof table);
        EXPECT_EQ(module.activate(className, "FilterProbe", 3, StandInHost::globalFunc(), &table),
                  activateOK);
        // The handler is read from the start of the table, so the typed handler must be no larger
        // than HandlerTable.
        std::memcpy(&handler, &table, sizeof handler);
        instance = handler.create();
        BinaryLoadStream block(bigEndian({flags, mode}));
        handler.load(instance, block.record());
    }
    // The destructor body runs before any member is torn down, so the module is still loaded when
    // the instance's destroy callback is called.
    ~Probe() { handler.destroy(instance); }

    // The saved block as words: the number of calls, then what they saw.
    std::vector<std::uint32_t> saved() const {
        // The probe saves its call count, then its recorded words, through the module's real save
        // callback.
        BinarySaveStream out;
        handler.save(instance, out.record());
        const std::vector<unsigned char>& bytes = out.bytes();
        std::vector<std::uint32_t> words;
        // Only whole four-byte groups become words. For example, ten bytes would give two words,
        // and the last two bytes would be dropped.
        for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
            words.push_back(std::uint32_t(bytes[i]) << 24 | std::uint32_t(bytes[i + 1]) << 16 |
                            std::uint32_t(bytes[i + 2]) << 8 | bytes[i + 3]);
        }
        return words;
    }

    // Declared first, the module is built before the handler is filled and is destroyed after the
    // instance.
    Module module{"filter_probe_module"};
    Handler handler{};
    void* instance = nullptr;
};

struct ImageProbe : Probe<ImageFilterHandler> {
    ImageProbe(int flags, int mode) : Probe(imageFilterHandlerClass, flags, mode) {}
    // The defaults match what the first test checks. A time of 1.25 is exact in a double, and the
    // frame gets a monitor. strict goes in as the options' first field.
    FrameBuffers run(const FrameBuffers& source, FilterPassLog& log, bool strict = false,
                     bool withMonitor = true, double time = 1.25) {
        FrameBuffers output;
        runImageFilter(handler, instance, source, output, time, withMonitor, {strict}, log);
        return output;
    }
};

struct PixelProbe : Probe<PixelFilterHandler> {
    PixelProbe(int flags, int mode) : Probe(pixelFilterHandlerClass, flags, mode) {}
    // A pixel pass takes no time and no monitor, so only strictness is passed through.
    FrameBuffers run(const FrameBuffers& source, FilterPassLog& log, bool strict = false) {
        FrameBuffers output;
        runPixelFilter(handler, instance, source, output, {strict}, log);
        return output;
    }
};

// Reinterprets a recorded word as the float whose bits the probe stored, with no numeric
// conversion.
float asFloat(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// The high word comes first, the same order in which the probe writes a double's two halves.
double asDouble(std::uint32_t high, std::uint32_t low) {
    const std::uint64_t bits = std::uint64_t(high) << 32 | low;
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

// ---- Fixtures ---------------------------------------------------------------------------------

// Every byte and depth of a pixel differs from every other pixel's and channel's.
FrameBuffers numberedFrame(int width = 3, int height = 2) {
    // Pixel i gets colour 10+i, 40+i, 70+i, 100+i, special byte 200+i and depth 1.5+i. For
    // example, pixel 4 is 14, 44, 74, 104, with special 204 and depth 5.5. The special value stays
    // within a byte only up to 56 pixels.
    FrameBuffers frame(width, height);
    for (int i = 0; i < width * height; ++i) {
        const int value = i;
        frame.rgba[i * 4 + 0] = 10 + value;
        frame.rgba[i * 4 + 1] = 40 + value;
        frame.rgba[i * 4 + 2] = 70 + value;
        frame.rgba[i * 4 + 3] = 100 + value;
        frame.special[i] = 200 + value;
        frame.depth[i] = 1.5f + value;
    }
    return frame;
}

// The probe's answer: green, blue, red, alpha.
std::vector<std::uint8_t> turnedRound(const FrameBuffers& frame) {
    // Builds the colour the probe should write. For example, pixel 0's 10, 40, 70, 100 becomes 40,
    // 70, 10, 100.
    std::vector<std::uint8_t> rgba;
    for (std::size_t i = 0; i < frame.rgba.size(); i += 4) {
        rgba.insert(rgba.end(), {frame.rgba[i + 1], frame.rgba[i + 2], frame.rgba[i], frame.rgba[i + 3]});
    }
    return rgba;
}

void expectSame(const FrameBuffers& actual, const FrameBuffers& expected) {
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.height, expected.height);
    EXPECT_EQ(actual.rgba, expected.rgba);
    EXPECT_EQ(actual.depth, expected.depth);
    EXPECT_EQ(actual.special, expected.special);
}

int countContaining(const std::vector<std::string>& errors, const std::string& part) {
    int count = 0;
    // The comparison adds 1 for each error that contains the part and 0 otherwise.
    for (const std::string& error : errors) count += error.find(part) != std::string::npos;
    return count;
}

// ---- Image filter pass ------------------------------------------------------------------------

TEST(ImageFilterPass, HandsOverEveryBufferRowByRowAndWritesASeparateImage) {
    StandInHost host;
    ImageProbe probe(keepsBoth, copyRows);
    const FrameBuffers source = numberedFrame();
    FilterPassLog log;
    const FrameBuffers output = probe.run(source, log);

    EXPECT_EQ(output.rgba, turnedRound(source)) << "rows 32 to 35 and setRGB, setAlpha";
    EXPECT_EQ(output.depth, source.depth);
    EXPECT_EQ(output.special, source.special);
    // The source passed in by const reference must come out exactly as freshly numbered, so the
    // pass wrote only into the separate output.
    expectSame(source, numberedFrame());
    EXPECT_THAT(log.errors, ElementsAre());

    const std::vector<std::uint32_t> seen = probe.saved();
    // The six header words are the call count, width, height, time as two words, and the monitor
    // flag. After them come two words for each of the six pixels.
    ASSERT_EQ(seen.size(), 6u + 2 * 6);
    EXPECT_EQ(seen[0], 1u) << "one process call";
    EXPECT_EQ(seen[1], 3u);
    EXPECT_EQ(seen[2], 2u);
    EXPECT_EQ(asDouble(seen[3], seen[4]), 1.25);
    EXPECT_EQ(seen[5], 1u) << "the frame had a monitor";
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[6 + 2 * i], 200u + i) << "special row";
        EXPECT_EQ(asFloat(seen[7 + 2 * i]), 1.5f + i) << "depth row";
    }
    // The probe calls init with the height (2), then one step of 1 per row, then done, so a
    // two-row frame gives four calls.
    ASSERT_EQ(log.monitor.size(), 4u);
    EXPECT_EQ(log.monitor[0].kind, Call::init);
    EXPECT_EQ(log.monitor[0].value, 2);
    EXPECT_EQ(log.monitor[1].kind, Call::step);
    EXPECT_EQ(log.monitor[2].kind, Call::step);
    EXPECT_EQ(log.monitor[2].value, 1);
    EXPECT_EQ(log.monitor[3].kind, Call::done);
}

TEST(ImageFilterPass, AFrameWithoutAMonitorCarriesNullAndLogsNoCalls) {
    StandInHost host;
    ImageProbe probe(keepsBoth, copyRows);
    const FrameBuffers source = numberedFrame();
    FilterPassLog log;
    const FrameBuffers output = probe.run(source, log, false, /*withMonitor=*/false);
    // Word 5 is the probe's record of whether the frame's monitor pointer was non-null.
    EXPECT_EQ(probe.saved().at(5), 0u);
    EXPECT_TRUE(log.monitor.empty());
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(output.rgba, turnedRound(source));
}

TEST(ImageFilterPass, MonitorCallsAreLoggedInOrderWithEveryBreachOfTheProtocol) {
    StandInHost host;
    ImageProbe probe(0, misuseMonitor);
    FilterPassLog log;
    probe.run(numberedFrame(), log);
    std::vector<std::pair<Call::Kind, int>> calls;
    for (const Call& call : log.monitor) calls.emplace_back(call.kind, call.value);
    // Every call is logged in the order made, including the ones that break the protocol. done
    // carries value 0, and the step made with a null data word still logs its 2.
    EXPECT_THAT(calls, ElementsAre(std::pair(Call::step, 1), std::pair(Call::init, 5),
                                   std::pair(Call::step, 2), std::pair(Call::done, 0),
                                   std::pair(Call::step, 3)));
    // Only three of the five calls are errors. The late init and the done that follows it are
    // accepted.
    EXPECT_THAT(log.errors,
                ElementsAre("monitor step: called before init",
                            "monitor step: called with a data word that is not the monitor's",
                            "monitor step: called after done"));
}

TEST(ImageFilterPass, CoordinatesOutsideTheFrameAreLoggedAndTouchNothing) {
    StandInHost host;
    ImageProbe probe(keepsBoth, outsideFrame);
    const FrameBuffers source = numberedFrame();
    FilterPassLog log;
    const FrameBuffers output = probe.run(source, log);

    // The errors follow reachOutside's calls in order. The last entry is its second request for
    // the row above the frame, which is logged again even though that row was already handed out
    // once.
    EXPECT_THAT(log.errors, ElementsAre("row(32, -1): y outside the 3 x 2 frame",
                                        "row(35, 2): y outside the 3 x 2 frame",
                                        "row(13, 0): there is no byte buffer 13",
                                        "floatRow(12, 2): y outside the 3 x 2 frame",
                                        "floatRow(32, 0): there is no float buffer 32",
                                        "setRGB(3, 0): outside the 3 x 2 frame",
                                        "setRGB(0, -1): outside the 3 x 2 frame",
                                        "setAlpha(0, 2): outside the 3 x 2 frame",
                                        "setRGB(0, 0): no colour given",
                                        "row(32, -1): y outside the 3 x 2 frame"));
    const std::vector<std::uint32_t> seen = probe.saved();
    // The three words are the call count, how many out-of-frame rows came back null, and the first
    // byte of the scratch row when it is asked for a second time.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], 0u) << "no row was null";
    // The probe wrote 99 into that scratch row, so reading 0 shows the row is cleared on each
    // hand-out rather than kept.
    EXPECT_EQ(seen[2], 0u) << "a scratch row is zeroed again when handed out";
    // No setRGB or setAlpha landed inside the frame, so the output is all zero instead of a copy
    // of the source.
    EXPECT_EQ(output.rgba, std::vector<std::uint8_t>(6 * 4, 0));
    expectSame(source, numberedFrame());
}

TEST(ImageFilterPass, AZeroSizedFrameIsProcessedWithoutErrors) {
    StandInHost host;
    ImageProbe probe(keepsBoth, copyRows);
    FilterPassLog log;
    // With no rows, the probe records only its six header words, and the monitor sees no steps.
    const FrameBuffers output = probe.run(FrameBuffers(0, 0), log);
    const std::vector<std::uint32_t> seen = probe.saved();
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[1], 0u);
    EXPECT_EQ(seen[2], 0u);
    EXPECT_TRUE(output.rgba.empty());
    EXPECT_TRUE(log.errors.empty());
}

// ---- Pixel filter pass ------------------------------------------------------------------------

TEST(PixelFilterPass, EvaluatesEveryPixelWithItsCoordinatesAndBuffers) {
    StandInHost host;
    PixelProbe probe(keepsBoth, swizzle);
    const FrameBuffers source = numberedFrame();
    FilterPassLog log;
    const FrameBuffers output = probe.run(source, log);

    EXPECT_EQ(output.rgba, turnedRound(source));
    EXPECT_EQ(output.depth, source.depth);
    expectSame(source, numberedFrame());
    EXPECT_TRUE(log.errors.empty());
    EXPECT_TRUE(log.monitor.empty());

    const std::vector<std::uint32_t> seen = probe.saved();
    // Each pixel adds six words: x and y as doubles of two words each, then the special byte and
    // the depth.
    ASSERT_EQ(seen.size(), 1u + 6 * 6);
    EXPECT_EQ(seen[0], 6u) << "one evaluate per pixel";
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const std::uint32_t* pixel = &seen[1 + 6 * i];
        // Pixels are visited row by row. For example, i = 4 gives x = 4 % 3 = 1 and y = 4 / 3 = 1.
        EXPECT_EQ(asDouble(pixel[0], pixel[1]), i % 3) << "x, row by row from the top";
        EXPECT_EQ(asDouble(pixel[2], pixel[3]), i / 3) << "y";
        EXPECT_EQ(pixel[4], 200u + i) << "special";
        EXPECT_EQ(asFloat(pixel[5]), 1.5f + i) << "depth";
    }
}

TEST(PixelFilterPass, MayWriteIntoItsOwnSource) {
    StandInHost host;
    PixelProbe probe(keepsBoth, swizzle);
    FrameBuffers frame = numberedFrame();
    FilterPassLog log;
    // Source and output are the same buffers. Since the result is the turned source, each pixel's
    // reads still see its original colour before its write lands.
    runPixelFilter(probe.handler, probe.instance, frame, frame, {}, log);
    EXPECT_EQ(frame.rgba, turnedRound(numberedFrame()));
    EXPECT_TRUE(log.errors.empty());
}

TEST(PixelFilterPass, BadReadsAndWritesAreLoggedPerPixelAndLeaveTheSourceColour) {
    StandInHost host;
    PixelProbe probe(keepsBoth, badReads);
    // A 2 x 1 frame gives two evaluate calls, and each makes seven bad calls, so 14 errors in
    // total.
    const FrameBuffers source = numberedFrame(2, 1);
    FilterPassLog log;
    const FrameBuffers output = probe.run(source, log);
    // Every write failed, so each pixel keeps its source colour and the output equals the source.
    expectSame(output, source);
    ASSERT_EQ(log.errors.size(), 14u);
    const std::vector<std::string> first(log.errors.begin(), log.errors.begin() + 7);
    EXPECT_THAT(first,
                ElementsAre("readBytes(32, 5) at pixel (0, 0): reads past buffer 35",
                            "readBytes(36, 1) at pixel (0, 0): there is no byte buffer 36",
                            "readBytes(0, 2) at pixel (0, 0): reads past buffer 0",
                            "readBytes(32, 4) at pixel (0, 0): no room to read into",
                            "readFloats(12, 2) at pixel (0, 0): the only float buffer is 12, one "
                            "value per pixel",
                            "readFloats(32, 1) at pixel (0, 0): the only float buffer is 12, one "
                            "value per pixel",
                            "write at pixel (0, 0): no colour given"));
    // Entry 7 is the first error of the second pixel, which shows the errors are tagged with each
    // pixel's coordinates.
    EXPECT_THAT(log.errors[7], HasSubstr("at pixel (1, 0)"));
}

// ---- Both passes: which buffers a filter gets -------------------------------------------------

TEST(FilterPasses, TheStrictModeRefusesAndLogsEveryBufferTheFlagsDidNotAskFor) {
    struct Case {
        const char* what;
        bool strict;
        int flags;
        bool getsDepth, getsSpecial;
    };
    // In the first case, flags of 0 still get both buffers, because only a strict pass refuses.
    const Case cases[] = {
        {"the lenient host hands over everything", false, 0, true, true},
        {"both asked for", true, keepsBoth, true, true},
        {"depth only", true, filterKeepsDepth, true, false},
        {"the special buffer only", true, filterKeepsSpecial, false, true},
        {"nothing asked for", true, 0, false, false},
    };
    StandInHost host;
    const FrameBuffers source = numberedFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            ImageProbe probe(c.flags, copyRows);
            FilterPassLog log;
            const FrameBuffers output = probe.run(source, log, c.strict);
            EXPECT_EQ(output.rgba, turnedRound(source)) << "colour never needs a flag";
            const std::vector<std::uint32_t> seen = probe.saved();
            ASSERT_EQ(seen.size(), 6u + 2 * 6);
            // Index 5 is the last pixel, whose special byte is 205 and depth is 6.5. A refused
            // buffer reads as zero.
            EXPECT_EQ(seen[6 + 2 * 5], c.getsSpecial ? 205u : 0u);
            EXPECT_EQ(asFloat(seen[7 + 2 * 5]), c.getsDepth ? 6.5f : 0.0f);
            // The image probe asks for each buffer once per row, so a refused buffer on this
            // two-row frame gives two errors.
            EXPECT_EQ(countContaining(log.errors, "row(0, "), c.getsSpecial ? 0 : 2);
            EXPECT_EQ(countContaining(log.errors, "floatRow(12, "), c.getsDepth ? 0 : 2);
            // The total is two per refused buffer, so colour rows never add errors.
            EXPECT_EQ(log.errors.size(), std::size_t(!c.getsSpecial + !c.getsDepth) * 2);
        }
        {
            PixelProbe probe(c.flags, swizzle);
            FilterPassLog log;
            const FrameBuffers output = probe.run(source, log, c.strict);
            EXPECT_EQ(output.rgba, turnedRound(source));
            const std::vector<std::uint32_t> seen = probe.saved();
            ASSERT_EQ(seen.size(), 1u + 6 * 6);
            EXPECT_EQ(seen[1 + 6 * 5 + 4], c.getsSpecial ? 205u : 0u);
            EXPECT_EQ(asFloat(seen[1 + 6 * 5 + 5]), c.getsDepth ? 6.5f : 0.0f);
            // The pixel probe reads per pixel, so a refusal is logged six times, once for each
            // pixel.
            EXPECT_EQ(countContaining(log.errors, "readBytes(0, 1)"), c.getsSpecial ? 0 : 6);
            EXPECT_EQ(countContaining(log.errors, "readFloats(12, 1)"), c.getsDepth ? 0 : 6);
        }
    }
    // The "nothing asked for" case, used to check the refusal message's exact wording, including
    // the flags in hex.
    const Case& refused = cases[4];
    ImageProbe probe(refused.flags, copyRows);
    FilterPassLog log;
    probe.run(source, log, true);
    ASSERT_FALSE(log.errors.empty());
    EXPECT_EQ(log.errors[0],
              "row(0, 0): buffer 0 read, but the filter's flags 0x0 do not ask for it");
}

// ---- Both passes: one current at a time, the outer one restored -------------------------------

// A filter of the test's own whose process runs a whole pixel pass before reading its own frame.
FrameBuffers innerOutput;
// These are globals because the inner filter runs with a null instance, so its callbacks have no
// other place to leave their results.
FilterPassLog innerLog;

// The pixel is read, its red is forced to 255, and it is written back. The expected 255, 0, 0, 0
// shows the 1 x 1 source starts at zero.
void innerEvaluate(void*, const PixelSample* sample) {
    unsigned char rgba[4];
    sample->readBytes(bufferRed, 4, rgba);
    rgba[0] = 255;
    sample->write(rgba);
}

// A whole inner pass runs before the outer frame is touched. If the inner pass left its own frame
// current, the outer row and setRGB calls would reach the wrong frame.
void outerProcess(void*, const FilterFrame* frame) {
    PixelFilterHandler inner{};
    inner.evaluate = innerEvaluate;
    runPixelFilter(inner, nullptr, FrameBuffers(1, 1), innerOutput, {}, innerLog);
    for (int y = 0; y < frame->height; ++y) {
        const unsigned char* red = frame->row(bufferRed, y);
        for (int x = 0; x < frame->width; ++x) {
            // Only red is copied, with green and blue set to zero, so the outer output's red
            // identifies which frame was read.
            const unsigned char rgb[3] = {red[x], 0, 0};
            frame->setRGB(x, y, rgb);
        }
    }
}

TEST(FilterPasses, APassRunInsideAnotherLeavesTheOuterOneCurrent) {
    ImageFilterHandler outer{};
    outer.process = outerProcess;
    const FrameBuffers source = numberedFrame();
    FilterPassLog log;
    FrameBuffers output;
    runImageFilter(outer, nullptr, source, output, 0.0, true, {}, log);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_TRUE(innerLog.errors.empty());
    EXPECT_THAT(innerOutput.rgba, ElementsAre(255, 0, 0, 0));
    ASSERT_EQ(output.rgba.size(), 6u * 4);
    // Byte 20 is pixel 5's red, which is 10 + 5 = 15 from the numbered source.
    EXPECT_EQ(output.rgba[4 * 5], 15) << "the outer frame's last red";
}

TEST(FilterPasses, AHandlerWithoutItsCallbackIsLoggedNotCalled) {
    const FrameBuffers source = numberedFrame();
    FilterPassLog log;
    FrameBuffers output;
    // Both handlers are empty, so each pass logs one error instead of calling anything. The output
    // ends up equal to the source.
    runImageFilter(ImageFilterHandler{}, nullptr, source, output, 0.0, true, {}, log);
    runPixelFilter(PixelFilterHandler{}, nullptr, source, output, {}, log);
    EXPECT_THAT(log.errors, ElementsAre("the image filter has no process callback",
                                        "the pixel filter has no evaluate callback"));
    expectSame(output, source);
}

}  // namespace
