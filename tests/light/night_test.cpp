// VelaLight_Night through the loaded module: the lift through the stand-in host's image-filter
// pass, its progress, its text settings block and its envelopes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/filter_passes.h"
#include "host/loader.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "library/color.h"
#include "library/curves.h"
#include "library/settings_io.h"
#include "tests/forced_workers.h"
#include "tests/library/loaded_gamma.h"
#include "tests/loaded_handler.h"
#include "tests/render_example.h"
#include "tests/temporary_path.h"

namespace {
using ::testing::ElementsAre;
using Call = FilterPassLog::MonitorCall;

// ---- The filter, loaded as the host loads it ---------------------------------------------------

void clearGamma() {
#ifdef _WIN32
    // On Windows, _putenv_s with an empty value removes the variable, so both branches leave
    // VELA_GAMMA unset and the module loads without it.
    _putenv_s("VELA_GAMMA", "");
#else
    unsetenv("VELA_GAMMA");
#endif
}

struct NightTest : ::testing::Test {
    void SetUp() override {
        // Cleared before activation, so the module reads no gamma setting from an earlier test or
        // from the environment.
        clearGamma();
        HandlerTable table;
        ASSERT_NO_FATAL_FAILURE(
            activateLoadedHandler(light, imageFilterHandlerClass, "VelaLight_Night", 2, table));
        night = table.imageFilter;
    }

    void TearDown() override { expectNothingLeft(host); }

    void* create() {
        void* instance = night.create();
        EXPECT_NE(instance, nullptr);
        return instance;
    }
    // The lines are given by value and moved into the load stream, so callers can pass brace lists
    // directly.
    void load(void* instance, std::vector<std::string> lines) {
        TextLoadStream block(std::move(lines));
        night.load(instance, block.record());
    }
    std::vector<std::string> saved(void* instance) {
        TextSaveStream block;
        night.save(instance, block.record());
        // Each saved record must be exactly 256 bytes, whatever the length of its text.
        for (const StreamWrite& write : block.writes()) EXPECT_EQ(write.count, 256);
        return block.lines();
    }
    FrameBuffers process(void* instance, const FrameBuffers& source, FilterPassLog& log,
                         bool withMonitor = true, double time = 0.5) {
        FrameBuffers output;
        // Runs the host's filter pass at the given time. It keeps the monitor unless asked not to,
        // and leaves the pass's calls and errors in `log`.
        runImageFilter(night, instance, source, output, time, withMonitor, {true}, log);
        return output;
    }

    StandInHost host;
    Module light{"VelaLight"};
    ImageFilterHandler night{};
};

// Sets every pixel to the same grey in R, G and B with one alpha. This lets a whole expected frame
// be built from one output value.
FrameBuffers uniformFrame(int width, int height, int value, int alpha) {
    FrameBuffers frame(width, height);
    for (std::size_t i = 0; i < frame.rgba.size(); i += 4) {
        frame.rgba[i] = frame.rgba[i + 1] = frame.rgba[i + 2] = std::uint8_t(value);
        frame.rgba[i + 3] = std::uint8_t(alpha);
    }
    return frame;
}

// A frame whose pixels are the given greys, in one row, alpha 77.
FrameBuffers greys(const std::vector<int>& values) {
    FrameBuffers frame(static_cast<int>(values.size()), 1);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The grey goes into all three colour bytes, and each pixel takes 4 bytes.
        frame.rgba[4 * i] = frame.rgba[4 * i + 1] = frame.rgba[4 * i + 2] = std::uint8_t(values[i]);
        frame.rgba[4 * i + 3] = 77;
    }
    return frame;
}

// ---- The lift ---------------------------------------------------------------------------------

TEST_F(NightTest, LiftsTheShadowsAndKeepsBlackWhiteAndAlpha) {
    struct Case {
        const char* what;
        int in, out;
    };
    // With the default settings (multiplier 3, cutoff 0.03), the cutoff is 0.03 × 255 = 7.65 byte
    // levels. Grey 5 becomes 12 and grey 128 becomes 135, a gain of 7 in both. Black and white
    // come out unchanged.
    const Case cases[] = {{"black stays black", 0, 0},
                          {"a dark grey gains almost the whole cutoff", 5, 12},
                          {"mid grey gains about the cutoff", 128, 135},
                          {"white stays white", 255, 255}};
    // One instance serves all four cases, so no state may carry over from one frame to the next.
    void* instance = create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FilterPassLog log;
        const FrameBuffers output = process(instance, uniformFrame(4, 4, c.in, 77), log);
        EXPECT_EQ(output.rgba, uniformFrame(4, 4, c.out, 77).rgba);
        EXPECT_TRUE(log.errors.empty());
    }
    night.destroy(instance);
}

// Every byte value in each channel, every pairing of red and green: 65536 pixels, alpha 255.
// 261 rows: no count of several workers, nor the rows a worker takes at a time, splits them
// evenly.
FrameBuffers everyByteValue() {
    // Red runs through x and green through y. For rows 256 to 260, green wraps back to 0 to 4.
    // Blue and alpha are mixed from both, so at x = 10 and y = 2 blue is (50 + 6) % 256 = 56 and
    // alpha is (10 + 14) % 256 = 24.
    FrameBuffers frame(256, 261);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < 256; ++x) {
            std::uint8_t* pixel = frame.pixel(x, y);
            pixel[0] = std::uint8_t(x);
            pixel[1] = std::uint8_t(y);
            pixel[2] = std::uint8_t((x * 5 + y * 3) % 256);
            pixel[3] = std::uint8_t((x + 7 * y) % 256);
        }
    }
    return frame;
}

// The lift of one pixel step by step, with the gamma of a fresh module load.
void liftStepByStep(const GammaModule& gamma, const std::uint8_t* in, float m, float k,
                    std::uint8_t* out) {
    // Scales the three bytes to unit range and takes the gamma module's brightness times the
    // multiplier. The soft limit with cutoff k is added to every channel alike, then the colour is
    // clamped and turned back into bytes. Alpha is not computed here; the test compares it on its
    // own.
    Color c(in[0], in[1], in[2], byteScale);
    c.toUnit();
    const double s = gamma.functions->brightness(&c) * m;
    c += static_cast<float>(softLimit(s, k));
    c.clamp().toByte();
    out[0] = static_cast<std::uint8_t>(c.r);
    out[1] = static_cast<std::uint8_t>(c.g);
    out[2] = static_cast<std::uint8_t>(c.b);
}

// The VELA_GAMMA of a case, none for a module without it.
class NightLift : public ::testing::TestWithParam<std::optional<std::string>> {
protected:
    // Restores the unset state so the next parameter, or the next suite, does not inherit this
    // case's gamma.
    void TearDown() override { setGammaVariable(std::nullopt); }
    StandInHost host;
};

// The filter's fast route against the plain maths, for settings that reach each branch: the
// defaults, a lift into white, a darkening into black, no lift, a multiplier too small to reach a
// byte step and one of 0; with one worker and several.
TEST_P(NightLift, GivesTheBytesOfThePlainMathsForEveryByteValue) {
    // Set before the gamma module and the light module are loaded below, so both read this case's
    // value.
    setGammaVariable(GetParam());
    GammaModule gamma;
    Module light("VelaLight");
    HandlerTable table;
    ASSERT_NO_FATAL_FAILURE(
        activateLoadedHandler(light, imageFilterHandlerClass, "VelaLight_Night", 2, table));
    const ImageFilterHandler& night = table.imageFilter;
    const struct {
        const char* settings;  // "" keeps the defaults
        float m, k;
    } cases[] = {{"", 3.0f, 0.03f},
                 {"40 0.5", 40, 0.5f},
                 {"-3 0.25", -3, 0.25f},
                 {"3 0", 3, 0},
                 {"0.0001220703125 0.03125", 0.0001220703125f, 0.03125f},
                 {"0 0.03125", 0, 0.03125f}};
    const FrameBuffers source = everyByteValue();
    const int workerCounts[] = {1, 3, 64};
    for (const auto& c : cases) {
        for (const int workers : workerCounts) {
            SCOPED_TRACE(testing::Message()
                         << "VELA_GAMMA " << GetParam().value_or("unset") << ", settings \""
                         << c.settings << "\", " << workers << " workers");
            // Declared inside the worker loop, so it ends with each pass of that loop.
            const ForcedWorkers forced(workers);
            void* instance = night.create();
            // An empty settings string skips the load. The instance then keeps its defaults, which
            // the first case mirrors with 3 and 0.03.
            if (*c.settings != '\0') {
                // Flags of 0 0 mean no envelope blocks follow, and "//" is an empty comment line.
                TextLoadStream block({c.settings, "0 0", "//"});
                night.load(instance, block.record());
            }
            FrameBuffers output;
            FilterPassLog log;
            runImageFilter(night, instance, source, output, 0.0, false, {true}, log);
            // Destroyed before comparing, so every case and worker count starts from a fresh
            // instance.
            night.destroy(instance);
            int differing = 0;
            for (int y = 0; y < source.height; ++y) {
                for (int x = 0; x < source.width; ++x) {
                    std::uint8_t expected[3];
                    liftStepByStep(gamma, source.pixel(x, y), c.m, c.k, expected);
                    const std::uint8_t* got = output.pixel(x, y);
                    // Every difference is counted, but a failure is added only for the first one.
                    // A broken branch therefore reports one pixel, not tens of thousands.
                    if (std::memcmp(got, expected, 3) != 0 && differing++ == 0) {
                        ADD_FAILURE() << "first difference at " << x << ", " << y;
                    }
                    // Alpha must pass through unchanged; it shares the same counter as the colour
                    // check, so a colour difference earlier suppresses this message.
                    if (got[3] != source.pixel(x, y)[3] && differing++ == 0) {
                        ADD_FAILURE() << "alpha changed at " << x << ", " << y;
                    }
                }
            }
            EXPECT_EQ(differing, 0);
        }
    }
}

// Three loads: without VELA_GAMMA, with 1 and with 2.2.
INSTANTIATE_TEST_SUITE_P(Gammas, NightLift,
                         ::testing::Values(std::nullopt, std::string("1"), std::string("2.2")));

TEST_F(NightTest, NoLiftLeavesTheFrameAsItWas) {
    const std::vector<std::vector<std::string>> blocks = {
        {"0 0", "0 0", "//"}, {"0 0.03", "0 0", "//"}, {"3 0", "0 0", "//"}};
    const FrameBuffers frame = greys({0, 1, 5, 128, 254, 255});
    for (const std::vector<std::string>& block : blocks) {
        SCOPED_TRACE(block[0]);
        void* instance = create();
        load(instance, block);
        FilterPassLog log;
        EXPECT_EQ(process(instance, frame, log).rgba, frame.rgba);
        night.destroy(instance);
    }
}

TEST_F(NightTest, ReportsStepsOfTenAfterEveryTenthRowAndNothingWithoutAMonitor) {
    void* instance = create();
    FilterPassLog log;
    // The frame is 25 rows high, which is the value given to init. The test expects three steps of
    // 10 and then done.
    process(instance, uniformFrame(2, 25, 40, 255), log);
    std::vector<std::pair<Call::Kind, int>> calls;
    for (const Call& call : log.monitor) calls.emplace_back(call.kind, call.value);
    EXPECT_THAT(calls, ElementsAre(std::pair(Call::init, 25), std::pair(Call::step, 10),
                                   std::pair(Call::step, 10), std::pair(Call::step, 10),
                                   std::pair(Call::done, 0)));
    EXPECT_TRUE(log.errors.empty());

    FilterPassLog unmonitored;
    // Without a monitor the log stays empty. The lift still happens: 128 becomes 135 and alpha 9
    // is kept.
    const FrameBuffers output = process(instance, uniformFrame(2, 25, 128, 9), unmonitored, false);
    EXPECT_TRUE(unmonitored.monitor.empty());
    EXPECT_EQ(output.rgba, uniformFrame(2, 25, 135, 9).rgba);
    night.destroy(instance);
}

TEST_F(NightTest, AnswersItsNameAndAsksForNoBuffers) {
    void* instance = create();
    EXPECT_STREQ(night.description(instance), "VelaLight Night");
    // A flags value of 0 asks the host for no extra buffers.
    EXPECT_EQ(night.flags(instance), 0);
    night.destroy(instance);
}

// ---- Settings block ---------------------------------------------------------------------------

TEST_F(NightTest, TheDefaultBlockIsThreeLinesOf256Bytes) {
    void* instance = create();
    TextSaveStream block;
    night.save(instance, block.record());
    ASSERT_EQ(block.writes().size(), 3u);
    const char* texts[] = {"3 0.03", "0 0", "//"};
    for (int i = 0; i < 3; ++i) {
        // Each record is the text followed by zero bytes, up to 256.
        std::vector<unsigned char> expected(256, 0);
        std::memcpy(expected.data(), texts[i], std::strlen(texts[i]));
        EXPECT_EQ(block.writes()[i].bytes, expected) << texts[i];
    }
    night.destroy(instance);
}

TEST_F(NightTest, EnvelopeBlocksLieBetweenTheFlagsAndTheCommentMultiplierFirst) {
    void* instance = create();
    // Flags of 1 1 give both fields an envelope. The multiplier's block comes first, then the
    // cutoff's, and the comment line ends the block. That makes two envelopes live.
    const std::vector<std::string> block = {"2.5 0.125", "1 1",    "VelaEnvelope 7 1",
                                            "1",         "0 4",    "VelaEnvelope 8 1",
                                            "1",         "0 0.25", "//starlight"};
    load(instance, block);
    EXPECT_EQ(host.envelopes.alive().size(), 2u);
    // Saving returns the exact lines that were loaded.
    EXPECT_EQ(saved(instance), block);

    // Save, load, save: the same bytes, record for record.
    TextSaveStream first;
    night.save(instance, first.record());
    void* again = create();
    // Loading into a second instance and saving again must give the same bytes in each record,
    // padding included.
    load(again, first.lines());
    TextSaveStream second;
    night.save(again, second.record());
    ASSERT_EQ(second.writes().size(), first.writes().size());
    for (std::size_t i = 0; i < first.writes().size(); ++i) {
        EXPECT_EQ(second.writes()[i].bytes, first.writes()[i].bytes) << "record " << i;
    }
    night.destroy(again);
    night.destroy(instance);
}

TEST_F(NightTest, DamagedLinesKeepTheFieldsTheyCannotGive) {
    struct Case {
        const char* what;
        std::vector<std::string> block;
        std::vector<std::string> savedBack;
    };
    const Case cases[] = {
        {"a cutoff that is no number", {"2.5 x", "0 0", "//note"}, {"2.5 0.03", "0 0", "//note"}},
        {"a failed line fails the flags after it",
         {"x", "1 1", "//note"},
         {"3 0.03", "0 0", "//note"}},
        {"flags that are no numbers", {"1 2", "yes", "//"}, {"1 2", "0 0", "//"}},
        {"a comment line without the slashes", {"1 2", "0 0", "a"}, {"1 2", "0 0", "//"}},
        {"a block cut short", {"1.5"}, {"1.5 0.03", "0 0", "//"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* instance = create();
        load(instance, c.block);
        EXPECT_EQ(saved(instance), c.savedBack);
        night.destroy(instance);
    }
}

// ---- Envelopes --------------------------------------------------------------------------------

TEST_F(NightTest, EnvelopesGiveTheValuesAtTheFramesTime) {
    void* instance = create();
    // The multiplier climbs from 0 at time 0 to 6 at time 1; the constant fields are not used.
    load(instance, {"1 0.03", "1 0", "VelaEnvelope 1 1", "2", "0 0", "1 6", "//"});
    const FrameBuffers frame = greys({5, 128});
    struct Case {
        double time;
        std::vector<int> expected;
    };
    // At time 0 the multiplier is 0, so there is no lift. At time 0.5 it is 3, the default, so
    // greys 5 and 128 give the same 12 and 135 as in the first lift test.
    const Case cases[] = {{0.0, {5, 128}}, {0.5, {12, 135}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        FilterPassLog log;
        EXPECT_EQ(process(instance, frame, log, true, c.time).rgba, greys(c.expected).rgba);
    }
    night.destroy(instance);
}

TEST_F(NightTest, ACopyHasEnvelopesOfItsOwn) {
    void* source = create();
    void* destination = create();
    void* plain = create();
    load(source, {"2 0.5", "1 0", "VelaEnvelope 7 1", "1", "0 4", "//copied"});

    // Copying gives the destination an envelope of its own. Destroying the source afterwards must
    // not take the copied envelope with it.
    EXPECT_EQ(night.copy(source, destination), 0);
    EXPECT_EQ(host.envelopes.alive().size(), 2u) << "the destination made its own";
    night.destroy(source);
    const std::vector<std::string> copied = {"2 0.5", "1 0", "VelaEnvelope 7 1",
                                             "1",     "0 4", "//copied"};
    EXPECT_EQ(saved(destination), copied) << "the envelope outlives its source";

    EXPECT_EQ(night.copy(plain, destination), 0);
    EXPECT_TRUE(host.envelopes.alive().empty()) << "a source without one takes it away";
    // Copying from an instance without envelopes removes the destination's envelope and puts back
    // the default fields.
    EXPECT_THAT(saved(destination), ElementsAre("3 0.03", "0 0", "//"));
    night.destroy(destination);
    night.destroy(plain);
    // Three instances were created and three destroyed, with one acquire and one release of the
    // envelope handler each.
    EXPECT_EQ(host.globals.acquires(envelopeHandlerGlobal), 3);
    EXPECT_EQ(host.globals.releases(envelopeHandlerGlobal), 3);
}

TEST_F(NightTest, WithoutTheHostsEnvelopesAnInstanceStillWorks) {
    // With the envelope handler global absent, create must still return an instance.
    host.globals.setAbsent(envelopeHandlerGlobal);
    void* instance = create();
    void* other = create();
    ASSERT_NE(instance, nullptr);
    load(instance, {"2 0.5", "1 1", "//kept"});
    // The flags 1 1 are read, but with no handler the envelope blocks cannot be loaded, so the
    // flags are saved as 0 0.
    EXPECT_THAT(saved(instance), ElementsAre("2 0.5", "0 0", "//kept"))
        << "the envelope blocks cannot be read without the handler";
    EXPECT_EQ(night.copy(instance, other), 0);
    EXPECT_THAT(saved(other), ElementsAre("2 0.5", "0 0", "//kept"));
    FilterPassLog log;
    process(instance, uniformFrame(2, 2, 128, 0), log);
    EXPECT_TRUE(log.errors.empty());
    night.destroy(instance);
    night.destroy(other);
    // Nothing was acquired, so destroy must not release anything either.
    EXPECT_EQ(host.globals.releases(envelopeHandlerGlobal), 0) << "nothing was acquired";
    EXPECT_TRUE(host.globals.errors().empty());
}

// ---- The demo: the same dim scene rendered without and with the filter ------------------------

TEST(NightDemo, TheLiftedSceneGainsUpToItsCutoffAndKeepsItsAlpha) {
    clearGamma();
    RenderLog plainLog, liftedLog;
    const FrameBuffers plain = renderExample("night.json", plainLog);
    const FrameBuffers lifted = renderExample("night_lifted.json", liftedLog);
    EXPECT_TRUE(liftedLog.errors.empty());
    ASSERT_EQ(lifted.rgba.size(), plain.rgba.size());
    int most = 0;
    // Byte i is alpha when i % 4 is 3. Alpha must not change, while each colour byte may rise by 0
    // to 26 levels.
    for (std::size_t i = 0; i < plain.rgba.size(); ++i) {
        const int gain = lifted.rgba[i] - plain.rgba[i];
        if (i % 4 == 3) {
            ASSERT_EQ(gain, 0) << "alpha at byte " << i;
            continue;
        }
        ASSERT_GE(gain, 0) << "byte " << i;
        // A cutoff of 0.1 is 25.5 byte levels; 26 allows for rounding up.
        ASSERT_LE(gain, 26) << "the demo's cutoff is 0.1, 25.5 levels";
        most = std::max(most, gain);
    }
    // The default cutoff of 0.03 gives at most 7.65 levels, so a gain above 8 shows the demo's own
    // settings were used.
    EXPECT_GT(most, 8) << "more than the default cutoff could give: the settings file was read";
}

}  // namespace

// ---- A scene that gives the multiplier as keys
// ---------------------------------------------------

TEST(NightScene, KeysInTheSceneTakeThePlaceOfTheEnvelopeBlock) {
    // The settings block says the multiplier has an envelope but holds no block for it: the scene's
    // keys stand in, 0 at time 0 rising to 4 at time 1.
    const std::string settings = temporaryPath("night_keyed.txt");
    // LineWriter writes the fields of a line, and send(256) ends each record at 256 bytes, as the
    // module saves them.
    TextSaveStream lines;
    LineWriter line(lines.record());
    line << 1.0f << 0.03f;
    line.send(256);
    // Flags of 1 0 say the multiplier has an envelope and the cutoff does not.
    line << 1 << 0;
    line.send(256);
    line.comment("keyed").send(256);
    lines.saveTo(settings);

    // The backdrop is 0.2 grey, 0.2 × 255 = 51 in each byte. At 1 fps, frame 0 is at time 0 and
    // frame 1 at time 1.
    const nlohmann::json scene = {
        {"frame", {{"width", 2}, {"height", 2}, {"first", 0}, {"last", 1}, {"fps", 1}}},
        {"modules", {"VelaLight"}},
        {"backdrop", {0.2, 0.2, 0.2}},
        {"items", {{{"type", "camera"}, {"name", "Camera"}}}},
        {"imageFilters",
         {{{"module", "VelaLight"},
           {"server", "VelaLight_Night"},
           {"settings", settings},
           {"settingsMode", "text"},
           {"envelopes", {{{0, 0}, {1, 4}}}}}}}};
    StandInHost host;
    const Scene parsed = parseScene(scene.dump(), "keyed.json");
    std::uint8_t first = 0, second = 0;
    {
        // Scoped so the renderer, and the filter instance it holds, are gone before the host's
        // envelope errors are checked.
        Renderer renderer(parsed, host);
        first = renderer.renderFrame(0).pixel(0, 0)[0];
        second = renderer.renderFrame(1).pixel(0, 0)[0];
        EXPECT_TRUE(renderer.log().errors.empty());
    }
    // At time 0 the keyed multiplier is 0, so the backdrop's 51 stays. At time 1 it is 4, which
    // lifts it.
    EXPECT_EQ(first, 51);  // a multiplier of 0 lifts nothing
    EXPECT_GT(second, 51);
    EXPECT_TRUE(host.envelopes.errors().empty());

    // Keys for an envelope the block does not load are a set-up error, not silently dropped.
    nlohmann::json extra = scene;
    // A second set of keys with no envelope in the block to receive them must make the renderer's
    // constructor throw.
    extra["imageFilters"][0]["envelopes"].push_back({{0, 1}});
    const Scene parsedExtra = parseScene(extra.dump(), "keyed.json");
    EXPECT_THROW(Renderer(parsedExtra, host), EffectError);
}
