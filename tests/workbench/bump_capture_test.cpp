// VelaWorkbench_BumpCapture through the loaded module: the depth buffer of given frames mapped to
// grey, the options, the progress of its two passes and its settings block in both stream kinds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "host/filter_passes.h"
#include "host/loader.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "tests/failing_allocation.h"
#include "tests/forced_workers.h"
#include "tests/loaded_handler.h"
#include "tests/render_example.h"

namespace {
using ::testing::ElementsAre;
using Call = FilterPassLog::MonitorCall;

constexpr float depthLimit = 1.29999e12f;
constexpr float infinity = std::numeric_limits<float>::infinity();

struct BumpCaptureTest : ::testing::Test {
    void SetUp() override {
        HandlerTable table;
        // ASSERT_NO_FATAL_FAILURE stops SetUp at once if activation failed, so bump is never
        // copied from a table the activation did not fill.
        ASSERT_NO_FATAL_FAILURE(activateLoadedHandler(workbench, imageFilterHandlerClass,
                                                      "VelaWorkbench_BumpCapture", 2, table));
        bump = table.imageFilter;
    }
    // Runs after every test body, so each test has to destroy every instance it created before it
    // returns.
    void TearDown() override { expectNothingLeft(host); }

    void* create() {
        void* instance = bump.create();
        EXPECT_NE(instance, nullptr);
        return instance;
    }
    // Gives a fresh instance loaded from text lines, the options line first and the comment line
    // second, as the settings block holds them.
    void* created(std::vector<std::string> block) {
        void* instance = create();
        TextLoadStream stream(std::move(block));
        bump.load(instance, stream.record());
        return instance;
    }
    // Saves through the text stream and expects exactly two writes, the options then the comment,
    // returning them as lines for comparison.
    std::vector<std::string> saved(void* instance) {
        TextSaveStream block;
        bump.save(instance, block.record());
        EXPECT_EQ(block.writes().size(), 2u);
        return block.lines();
    }
    // Runs one filter pass in strict buffer mode ({true}), so a buffer read the filter did not ask
    // for shows up in log.errors and fails the test.
    FrameBuffers process(void* instance, const FrameBuffers& source, FilterPassLog& log,
                         bool withMonitor = true) {
        FrameBuffers output;
        runImageFilter(bump, instance, source, output, 0, withMonitor, {true}, log);
        EXPECT_THAT(log.errors, ElementsAre()) << "the strict buffer mode refused no read";
        return output;
    }
    // The grey of each depth of a one-row frame, RGB only.
    std::vector<int> greys(const std::vector<float>& depths) {
        FrameBuffers frame(static_cast<int>(depths.size()), 1);
        frame.depth = depths;
        void* instance = create();
        FilterPassLog log;
        const FrameBuffers output = process(instance, frame, log);
        bump.destroy(instance);
        std::vector<int> result;
        // The red byte at 4 * i stands for the pixel's grey, because the default options fill all
        // three colour channels with it.
        for (std::size_t i = 0; i < depths.size(); ++i) result.push_back(output.rgba[4 * i]);
        return result;
    }

    StandInHost host;
    Module workbench{"VelaWorkbench"};
    ImageFilterHandler bump{};
};

// ---- Depth to grey ----------------------------------------------------------------------------

TEST_F(BumpCaptureTest, DepthsMapFromNearestBlackToFarthestWhite) {
    struct Case {
        const char* what;
        std::vector<float> depths;
        std::vector<int> expected;
    };
    // The last two cases follow greyByTheFormula as the many-worker test starts it: nearest at
    // depthLimit and farthest at 0, moved only by depths above 0 and below the limit. With all
    // valid depths equal to 7, depthLimit and 2e12 are not below 7 and give 255, while 0 and -1
    // give 0. With none valid, depthLimit gives 0 / (0 - depthLimit) * 255 = 0, and 0 gives 255.
    const Case cases[] = {
        // 1 and 101 are the valid range; 51 is halfway, 127.5. Beyond it, depths wrap through the
        // low byte: 0 gives -2.55, truncated -2, so 254; -50 gives -130, so 126.
        {"valid depths 1 and 101",
         {1, 101, 51, 100.9f, 0, -50, 2e12f},
         {0, 255, 127, 254, 254, 126, 255}},
        // The limit itself gives 3.3e12, beyond an int but a multiple of 256 as a float.
        {"beyond the int range, NaN and the infinities",
         {1, 101, depthLimit, -1e30f, std::nanf(""), infinity, -infinity},
         {0, 255, 0, 0, 255, 255, 0}},
        {"all valid depths equal", {7, 7, depthLimit, 2e12f, 0, -1}, {255, 255, 255, 255, 0, 0}},
        {"no valid depth", {2e12f, depthLimit, 0}, {255, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(greys(c.depths), c.expected);
    }
}

TEST_F(BumpCaptureTest, TheOptionsChooseWhatTakesTheGrey) {
    // Depths 1, 51 and 101 give the greys 0, 127 and 255. The colour bytes are fixed and each
    // alpha differs, so any channel the options leave alone stays visible.
    FrameBuffers frame(3, 1);
    frame.depth = {1, 51, 101};
    for (int x = 0; x < 3; ++x) {
        std::uint8_t* p = frame.pixel(x, 0);
        p[0] = 10, p[1] = 20, p[2] = 30, p[3] = std::uint8_t(40 + x);
    }
    struct Case {
        const char* options;
        std::vector<std::uint8_t> expected;
    };
    // The first option sends the grey to RGB and the second sends it to alpha; "0 0" must return
    // the frame unchanged.
    const Case cases[] = {
        {"1 0", {0, 0, 0, 40, 127, 127, 127, 41, 255, 255, 255, 42}},
        {"0 1", {10, 20, 30, 0, 10, 20, 30, 127, 10, 20, 30, 255}},
        {"1 1", {0, 0, 0, 0, 127, 127, 127, 127, 255, 255, 255, 255}},
        {"0 0", frame.rgba},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        void* instance = created({c.options, "//"});
        FilterPassLog log;
        EXPECT_EQ(process(instance, frame, log).rgba, c.expected);
        bump.destroy(instance);
    }
}

// The grey of a depth between the frame's nearest and farthest as the formula gives it.
std::uint8_t greyByTheFormula(float d, float nearest, float farthest) {
    // A depth beyond the limit, or NaN, is white before the range is used.
    if (d > depthLimit || std::isnan(d)) return 255;
    // When the valid depths are all equal there is no range to divide by, so a depth below them is
    // black and any other is white.
    if (farthest == nearest) return d < nearest ? 0 : 255;
    const float grey = (d - nearest) / (farthest - nearest) * 255.0f;
    // Going through int64 keeps the low byte of a negative or oversized grey: -2.55 becomes -2,
    // which wraps to 254.
    return std::uint8_t(std::int64_t(grey));
}

// 53 x 37 (37 rows: no count of several workers, nor the rows a worker takes at a time, splits
// them evenly), depths spread far apart with nothing hit, the limit, 0 and below among them: each
// pixel's grey by the formula, from the range of the whole frame, with one worker and several.
TEST_F(BumpCaptureTest, GivesEveryPixelItsGreyWithOneWorkerAndMany) {
    FrameBuffers frame(53, 37);
    std::uint32_t state = 77;
    // A linear congruential generator seeded with 77 makes the frame identical on every run; state
    // >> 16 gives values from 0 to 65535.
    const auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 16; };
    const float specials[] = {2e12f, depthLimit, 0.0f, -3.0f};
    float nearest = depthLimit, farthest = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            std::uint8_t* p = frame.pixel(x, y);
            for (int c = 0; c < 4; ++c) p[c] = std::uint8_t(next());
            const unsigned kind = next() % 10;
            // Kinds 0 to 3 (four in ten) pick a special depth. The rest run from 0.25 up to 0.25 +
            // 65535 * 96, about 6.3e6.
            const float d = kind < 4 ? specials[kind] : 0.25f + float(next()) * float(next() % 97);
            frame.depth[frame.index(x, y)] = d;
            // The expected range counts only depths above 0 and below the limit, taken over the
            // whole frame rather than per worker's rows.
            if (d > 0 && d < depthLimit)
                nearest = std::min(nearest, d), farthest = std::max(farthest, d);
        }
    }
    // options[0] and options[2] are the flag characters on either side of the space.
    for (const char* options : {"1 0", "0 1"}) {
        std::vector<std::uint8_t> expected = frame.rgba;
        for (std::size_t i = 0; i < frame.depth.size(); ++i) {
            const std::uint8_t grey = greyByTheFormula(frame.depth[i], nearest, farthest);
            if (options[0] == '1') std::fill_n(&expected[4 * i], 3, grey);
            if (options[2] == '1') expected[4 * i + 3] = grey;
        }
        // 64 workers is more than the 37 rows, so some workers get no row at all.
        for (const int workers : {1, 2, 5, 64}) {
            SCOPED_TRACE(testing::Message()
                         << "options " << options << ", " << workers << " workers");
            // The forced count holds only inside this scope, which covers the instance's create,
            // pass and destroy.
            const ForcedWorkers forced(workers);
            void* instance = created({options, "//"});
            FilterPassLog log;
            EXPECT_EQ(process(instance, frame, log).rgba, expected);
            bump.destroy(instance);
        }
    }
}

// ---- Progress ---------------------------------------------------------------------------------

std::vector<std::pair<Call::Kind, int>> monitorCalls(const FilterPassLog& log) {
    std::vector<std::pair<Call::Kind, int>> calls;
    for (const Call& call : log.monitor) calls.emplace_back(call.kind, call.value);
    return calls;
}

TEST_F(BumpCaptureTest, EachPassStepsFiveAfterEveryTenthRow) {
    void* instance = create();
    const auto init = [](int total) { return std::pair(Call::init, total); };
    const auto step = std::pair(Call::step, 5);
    const auto done = std::pair(Call::done, 0);

    FilterPassLog tall;
    process(instance, FrameBuffers(2, 25, 5.0f), tall);
    // A step follows each row whose index is a multiple of ten, counting from row 0. Rows 0, 10
    // and 20 of 25 give three steps per pass, six over both passes, and the init total is the
    // height.
    EXPECT_THAT(monitorCalls(tall),
                ElementsAre(init(25), step, step, step, step, step, step, done));

    FilterPassLog empty;
    process(instance, FrameBuffers(2, 0), empty);
    // With no rows the monitor still gets init and done, but no step.
    EXPECT_THAT(monitorCalls(empty), ElementsAre(init(0), done));

    // Width 0: the rows are still fetched and the steps made, and no pixel is written.
    FilterPassLog narrow;
    process(instance, FrameBuffers(0, 3), narrow);
    EXPECT_THAT(monitorCalls(narrow), ElementsAre(init(3), step, step, done));

    FilterPassLog unmonitored;
    process(instance, FrameBuffers(2, 25, 5.0f), unmonitored, false);
    // Without a monitor nothing at all is logged.
    EXPECT_TRUE(unmonitored.monitor.empty());
    // One instance serves all four runs, so nothing from an earlier pass may spoil a later one.
    bump.destroy(instance);
}

// ---- Settings block ---------------------------------------------------------------------------

// A save into each stream kind, loaded back into a fresh instance from the same kind.
struct StreamKind {
    const char* name;
    bool binary;
};
// Binary is listed first and text second.
const StreamKind streamKinds[] = {{"binary", true}, {"text", false}};

TEST_F(BumpCaptureTest, TheDefaultBlockIsEightBytesThen256) {
    void* instance = create();
    for (const StreamKind& kind : streamKinds) {
        SCOPED_TRACE(kind.name);
        BinarySaveStream binary;
        TextSaveStream text;
        bump.save(instance, kind.binary ? binary.record() : text.record());
        const std::vector<StreamWrite>& writes = kind.binary ? binary.writes() : text.writes();
        ASSERT_EQ(writes.size(), 2u);
        // The options record is eight bytes and the comment record 256, padded with zeros; both
        // stream kinds write the same bytes.
        EXPECT_EQ(writes[0].bytes, std::vector<unsigned char>({'1', ' ', '0', 0, 0, 0, 0, 0}));
        std::vector<unsigned char> comment(256, 0);
        comment[0] = comment[1] = '/';
        EXPECT_EQ(writes[1].bytes, comment);
    }
    EXPECT_EQ(bump.flags(instance), 0x1000);
    EXPECT_STREQ(bump.description(instance), "VelaWorkbench Bump Capture");
    bump.destroy(instance);
}

TEST_F(BumpCaptureTest, BlocksComeBackInBothStreamKinds) {
    struct Case {
        const char* what;
        std::vector<std::string> block;
        std::vector<std::string> savedBack;
    };
    // The comment comes back cut to 253 characters after "//", 255 in all, which leaves room in
    // the 256-byte record.
    const std::string longComment(300, 'c');
    const Case cases[] = {
        {"both options and the comment",
         {"0 1", "//depth for the rocks"},
         {"0 1", "//depth for the rocks"}},
        {"options beyond a flag are kept as non-zero", {"1000 2000", "//"}, {"1 1", "//"}},
        {"a comment too long for its record",
         {"1 0", "//" + longComment},
         {"1 0", "//" + longComment.substr(0, 253)}},
        {"a block cut after the options", {"0 0"}, {"0 0", "//kept"}},
        // The first reads as 0 and fails the line: the second keeps what it was.
        {"options that are no numbers", {"x", "//new"}, {"0 1", "//new"}},
    };
    for (const Case& c : cases) {
        for (const StreamKind& kind : streamKinds) {
            SCOPED_TRACE(std::string(c.what) + ", " + kind.name);
            // What the case's lines load to, first into an instance holding "1 1" and "kept".
            void* instance = created({"1 1", "//kept"});
            TextLoadStream lines(c.block);
            bump.load(instance, lines.record());
            // Then through the stream kind and back into a fresh instance.
            BinarySaveStream binary;
            TextSaveStream text;
            bump.save(instance, kind.binary ? binary.record() : text.record());
            void* again = create();
            // Both load streams are built, but only the one matching kind is read.
            BinaryLoadStream binaryIn(binary.bytes());
            TextLoadStream textIn(text.lines());
            bump.load(again, kind.binary ? binaryIn.record() : textIn.record());
            EXPECT_EQ(saved(again), c.savedBack);
            if (kind.binary) {
                EXPECT_FALSE(binaryIn.overran());
            }
            bump.destroy(again);
            bump.destroy(instance);
        }
    }
}

TEST_F(BumpCaptureTest, CopyKeepsTheDestinationAndAFailedAllocationGivesNoInstance) {
    void* source = created({"0 1", "//source"});
    void* destination = create();
    // The copy returns 0 and leaves the destination with its defaults, not the source's "0 1" and
    // comment.
    EXPECT_EQ(bump.copy(source, destination), 0);
    EXPECT_THAT(saved(destination), ElementsAre("1 0", "//"));
    bump.destroy(source);
    bump.destroy(destination);
    // Destroying a null instance is expected to be accepted.
    bump.destroy(nullptr);

    // Skips when the failing allocator cannot reach the module's own allocations.
    if (!FailingAllocations::reachModules()) GTEST_SKIP() << "each module allocates on its own";
    void* instance = nullptr;
    {
        // Allocations fail only inside this scope, which holds the create alone.
        FailingAllocations failing;
        instance = bump.create();
    }
    EXPECT_EQ(instance, nullptr);
}

// ---- The demo: the sphere's depth as grey -----------------------------------------------------

TEST(BumpCaptureDemo, TheDepthIsGreyFromNearBlackToTheWhiteSky) {
    RenderLog log;
    const FrameBuffers frame = renderExample("sphere_depth.json", log);
    EXPECT_THAT(log.errors, ElementsAre()) << "the strict buffer mode gave the depth buffer";
    int darkest = 255;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t* p = frame.pixel(x, y);
            // Every pixel must be grey, with the three colour bytes equal.
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << "grey at " << x << ", " << y;
            // Depths beyond the limit mean nothing was hit, and must be white.
            if (frame.depth[frame.index(x, y)] > depthLimit) {
                ASSERT_EQ(p[0], 255) << "nothing hit at " << x << ", " << y;
            }
            darkest = std::min<int>(darkest, p[0]);
        }
    }
    EXPECT_EQ(darkest, 0) << "the nearest point of the floor";
    EXPECT_EQ(frame.pixel(0, 0)[0], 255) << "the sky";
}

}  // namespace
