// VelaLight_Glare through the stand-in host: the built module loaded, activated and handed
// byte-exact text blocks and small frames.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/filter_passes.h"
#include "host/loader.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "library/platform/platform.h"
#include "tests/forced_workers.h"
#include "tests/image_files.h"
#include "tests/light/glare_plain_loops.h"
#include "tests/render_example.h"

namespace {
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Call = FilterPassLog::MonitorCall;
using Lines = std::vector<std::string>;

constexpr char glareName[] = "VelaLight_Glare";

// ---- The filter, loaded as the host loads it ----------------------------------------------------

class Glare {
public:
    Glare() {
        HandlerTable table;
        std::memset(&table, 0, sizeof table);
        EXPECT_EQ(module.activate(imageFilterHandlerClass, glareName, 2, StandInHost::globalFunc(),
                                  &table),
                  activateOK);
        handler = table.imageFilter;
        instance = handler.create();
        EXPECT_NE(instance, nullptr);
    }
    explicit Glare(const Lines& block) : Glare() { load(block); }
    ~Glare() { handler.destroy(instance); }

    void load(const Lines& block) const {
        TextLoadStream in(block);
        EXPECT_EQ(handler.load(instance, in.record()), 0);
    }
    TextSaveStream saved() const {
        TextSaveStream out;
        EXPECT_EQ(handler.save(instance, out.record()), 0);
        return out;
    }
    FrameBuffers run(const FrameBuffers& source, FilterPassLog& log, bool withMonitor = true,
                     double time = 0.0) const {
        FrameBuffers output;
        runImageFilter(handler, instance, source, output, time, withMonitor, {/*strict=*/true},
                       log);
        return output;
    }

    Module module{"VelaLight"};
    ImageFilterHandler handler{};
    void* instance = nullptr;
};

// The worked bytes take the gamma a module has without VELA_GAMMA; every acquire is released
// and every image cleared once the filter is gone.
class GlareTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        _putenv_s("VELA_GAMMA", "");
#else
        unsetenv("VELA_GAMMA");
#endif
    }
    void TearDown() override {
        EXPECT_THAT(host.globals.unreleased(), ElementsAre());
        EXPECT_THAT(host.images.leftLoaded(), ElementsAre());
        EXPECT_THAT(host.images.errors(), ElementsAre());
        EXPECT_THAT(host.envelopes.errors(), ElementsAre());
    }
    StandInHost host;
};

// The first record: quality, streaks, specified surfaces, overlay only, spread, scale, contrast.
Lines block(const std::string& settings, const std::string& raysImage = "") {
    return {settings, "//", "//" + raysImage, "0 0 0"};
}

// ---- Frames -----------------------------------------------------------------------------------

struct Rgba {
    std::uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

void PrintTo(const Rgba& c, std::ostream* os) {
    *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

FrameBuffers uniformFrame(int width, int height, Rgba colour) {
    FrameBuffers frame(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = frame.pixel(x, y);
            p[0] = colour.r, p[1] = colour.g, p[2] = colour.b, p[3] = colour.a;
        }
    }
    return frame;
}

void paint(FrameBuffers& frame, int x, int y, Rgba colour) {
    std::uint8_t* p = frame.pixel(x, y);
    p[0] = colour.r, p[1] = colour.g, p[2] = colour.b, p[3] = colour.a;
}

Rgba at(const FrameBuffers& frame, int x, int y) {
    const std::uint8_t* p = frame.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// The glaring pixel of the worked cases: brightness 1, green 0.6 of red, no blue.
constexpr Rgba glaring{255, 153, 0, 255};

// A frame of the background colour with the glaring pixel at (x, y).
FrameBuffers glaringAt(int width, int height, int x, int y, Rgba background = {0, 0, 0, 0}) {
    FrameBuffers frame = uniformFrame(width, height, background);
    paint(frame, x, y, glaring);
    return frame;
}

// Worked by hand for spread 10 and gamma 0.68, by the squared distance d2 from the glaring pixel:
// trunc(255 x gammaEncode(0.0006 x (d / 10) ^ -2.3) x channel), for red 1 and green 0.6. Blue
// stays 0, and the alpha of a pixel that was transparent becomes its red.
const std::map<int, std::pair<int, int>> spreadTen = {
    {1, {60, 36}}, {2, {35, 21}}, {4, {20, 12}}, {5, {17, 10}}, {8, {11, 7}}, {9, {10, 6}},
    {10, {9, 5}},  {13, {8, 4}},  {16, {6, 4}},  {17, {6, 3}},  {18, {6, 3}}, {20, {5, 3}},
    {25, {4, 2}},  {26, {4, 2}},  {29, {4, 2}},  {32, {4, 2}},  {34, {3, 2}}, {36, {3, 2}},
    {37, {3, 2}},  {40, {3, 2}},  {41, {3, 1}},  {45, {3, 1}},  {50, {2, 1}}, {52, {2, 1}},
    {61, {2, 1}},  {72, {2, 1}}};

Rgba glareAt(int dx, int dy) {
    const auto [red, green] = spreadTen.at(dx * dx + dy * dy);
    return {std::uint8_t(red), std::uint8_t(green), 0, std::uint8_t(red)};
}

std::vector<std::pair<Call::Kind, int>> calls(const FilterPassLog& log) {
    std::vector<std::pair<Call::Kind, int>> seen;
    for (const Call& call : log.monitor) seen.emplace_back(call.kind, call.value);
    return seen;
}

// What passThroughImage reports for a frame of this height.
std::vector<std::pair<Call::Kind, int>> passThroughCalls(int height) {
    std::vector<std::pair<Call::Kind, int>> expected{{Call::init, height}};
    for (int y = 0; y < height; y += 10) expected.emplace_back(Call::step, 10);
    expected.emplace_back(Call::done, 0);
    return expected;
}

// ---- Spreading --------------------------------------------------------------------------------

TEST_F(GlareTest, ABrightPixelSpreadsByTheWorkedTableAndOnlyIntoTheFrame) {
    struct Case {
        const char* what;
        int width, height, x, y;
        int reach;  // the kernel half-size less 1: the frame's smaller side, less 1
    };
    const Case cases[] = {
        {"the centre of a 7 x 7 frame", 7, 7, 3, 3, 6},
        {"a corner: its glare reaches the far corner and nothing outside", 7, 7, 0, 0, 6},
        {"a 9 x 5 frame cuts the kernel to 5: columns 5 and beyond stay dark", 9, 5, 0, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Glare glare(block("2 0 0 0 10 1 0.75"));
        const FrameBuffers source = glaringAt(c.width, c.height, c.x, c.y);
        FilterPassLog log;
        const FrameBuffers output = glare.run(source, log);
        EXPECT_THAT(log.errors, ElementsAre());
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                SCOPED_TRACE(testing::Message() << "pixel (" << x << ", " << y << ")");
                const int dx = x - c.x, dy = y - c.y;
                const bool reached = std::abs(dx) <= c.reach && std::abs(dy) <= c.reach;
                const Rgba expected = dx == 0 && dy == 0 ? glaring
                                      : reached          ? glareAt(dx, dy)
                                                         : Rgba{0, 0, 0, 0};
                EXPECT_EQ(at(output, x, y), expected);
            }
        }
    }
}

TEST_F(GlareTest, OverlayOnlyLeavesTheImageOutAndKeepsTheGlare) {
    Glare glare(block("2 0 0 1 10 1 0.75"));
    const FrameBuffers source = glaringAt(7, 7, 3, 3, {40, 40, 40, 0});
    FilterPassLog log;
    const FrameBuffers output = glare.run(source, log);
    EXPECT_THAT(log.errors, ElementsAre());
    EXPECT_EQ(at(output, 3, 3), (Rgba{0, 0, 0, 255})) << "nothing of its own; its alpha stays";
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            if (x == 3 && y == 3) continue;
            EXPECT_EQ(at(output, x, y), glareAt(x - 3, y - 3)) << x << ", " << y;
        }
    }
}

TEST_F(GlareTest, WithoutOverlayTheImageStaysUnderTheGlare) {
    Glare glare(block("2 0 0 0 10 1 0.75"));
    const FrameBuffers source = glaringAt(7, 7, 3, 3, {40, 40, 40, 90});
    FilterPassLog log;
    const FrameBuffers output = glare.run(source, log);
    EXPECT_EQ(at(output, 3, 3), glaring);
    // 40 / 255 plus the glare's 60 / 255 next to the pixel; alpha 90 is above the glare.
    EXPECT_EQ(at(output, 4, 3), (Rgba{100, 76, 40, 100}));
    EXPECT_EQ(at(output, 0, 0), (Rgba{46, 43, 40, 90}));
}

TEST_F(GlareTest, AHugeSpreadIsHeldToTheFrameWithoutOverflow) {
    // Every weight but the centre's overflows to infinity: red and green saturate, blue
    // (0 x infinity) is 0.
    Glare glare(block("2 0 0 0 1e+030 1 0.75"));
    const FrameBuffers source = glaringAt(5, 4, 1, 1);
    FilterPassLog log;
    const FrameBuffers output = glare.run(source, log);
    EXPECT_THAT(log.errors, ElementsAre());
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(at(output, x, y), (x == 1 && y == 1 ? glaring : Rgba{255, 255, 0, 255}));
        }
    }
}

// ---- Quality ----------------------------------------------------------------------------------

// What the plain loops make of the source.
FrameBuffers plainLoopsOutput(int quality, float spread, const FrameBuffers& source) {
    glare_plain_loops::Straightforward plainGlare{quality, spread};
    ImageFilterHandler plainLoops{};
    plainLoops.process = glare_plain_loops::straightforwardProcess;
    FrameBuffers output;
    FilterPassLog log;
    runImageFilter(plainLoops, &plainGlare, source, output, 0.0, false, {}, log);
    return output;
}

TEST_F(GlareTest, TheQualitySetsTheThreshold) {
    // Each quality's last byte that stays dark and first that glares. A byte b is b x
    // 0.003921569f, a shade above b / 255, and the search holds the brightest pixel above the
    // threshold both as a double and narrowed to a float. Only at "Better" do the two part: 153 is
    // 0.6f exactly, above the double 0.6 but not above the float, so a frame whose brightest byte
    // is 153 has nothing to glare. At "Faster" 204 is 0.80000007, above both.
    struct Case {
        const char* quality;
        std::uint8_t glares, staysDark;
    };
    const Case cases[] = {{"0", 230, 229}, {"1", 204, 203}, {"2", 179, 178},
                          {"3", 154, 153}, {"4", 128, 127}, {"7", 230, 229}};
    for (const Case& c : cases) {
        for (const std::uint8_t brightness : {c.glares, c.staysDark}) {
            SCOPED_TRACE(testing::Message()
                         << "quality " << c.quality << ", brightness " << int(brightness));
            Glare glare(block(std::string(c.quality) + " 0 0 0 10 1 0.75"));
            FrameBuffers source(5, 5);
            paint(source, 2, 2, {brightness, brightness, brightness, 255});
            FilterPassLog log;
            host.messages.clear();
            const FrameBuffers output = glare.run(source, log);
            const bool glared = brightness == c.glares;
            EXPECT_EQ(at(output, 3, 2).r > 0, glared);
            EXPECT_EQ(host.messages.messages().size(), glared ? 0u : 1u);
            if (!glared) {
                EXPECT_EQ(output.rgba, source.rgba) << "passed through";
            }
            EXPECT_EQ(output.rgba, plainLoopsOutput(std::atoi(c.quality), 10, source).rgba);
        }
    }
}

TEST_F(GlareTest, BestReachesFartherThanFastest) {
    // A bright column: at 30 pixels each of its glares is far below a byte, but "Best" sums
    // them from rows up to 59 away, where "Fastest" stops at 20 pixels.
    FrameBuffers source(60, 121);
    for (int y = 0; y < 121; ++y) paint(source, 0, y, {255, 255, 255, 255});
    int seen[2] = {};
    for (const int quality : {0, 4}) {
        Glare glare(block(std::to_string(quality) + " 0 0 0 3 1 0.75"));
        FilterPassLog log;
        seen[quality / 4] = at(glare.run(source, log), 30, 60).r;
    }
    EXPECT_EQ(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

// ---- Specified surfaces -----------------------------------------------------------------------

TEST_F(GlareTest, WithSpecifiedSurfacesTheSpecialBufferDecidesWhoGlares) {
    // A glares with its full weight; B, as bright, is held below the threshold by its weight,
    // yet keeps its own colour.
    for (const std::uint8_t weightOfB : {0, 128}) {
        SCOPED_TRACE(testing::Message() << "B's special byte " << int(weightOfB));
        Glare glare(block("2 0 1 0 10 1 0.75"));
        EXPECT_EQ(glare.handler.flags(glare.instance), filterKeepsSpecial);
        FrameBuffers source = glaringAt(7, 7, 1, 1);
        std::fill(source.special.begin(), source.special.end(), 255);
        paint(source, 5, 5, glaring);
        source.special[source.index(5, 5)] = weightOfB;
        FilterPassLog log;
        const FrameBuffers output = glare.run(source, log);
        EXPECT_THAT(log.errors, ElementsAre()) << "the flags asked for the special buffer";
        EXPECT_EQ(at(output, 5, 4), glareAt(4, 3)) << "A's glare alone";
        // B's own colour through the centre weight, and A's glare from 4 rows and columns away.
        EXPECT_EQ(at(output, 5, 5), (Rgba{255, 153 + 2, 0, 255}));
    }
    Glare plain(block("2 0 0 0 10 1 0.75"));
    EXPECT_EQ(plain.handler.flags(plain.instance), 0);
}

// ---- Streaks ----------------------------------------------------------------------------------

TEST_F(GlareTest, StreaksFollowTheRaysImageAndItsOutsideIsBlack) {
    // A 2 x 1 rays image, black then white, laid over a frame-sized area centred on the pixel in
    // the corner: offsets 0 to 3 fall on the white column and row 0; offsets from 4 on lie
    // outside the image and, with contrast 1, take nothing.
    const ImageFile rays("rays.png", 2, 1, {0, 0, 0, 255, 255, 255});
    Glare glare(block("2 1 0 0 10 1 1", rays.path));
    const FrameBuffers source = glaringAt(7, 7, 0, 0);
    FilterPassLog log;
    const FrameBuffers output = glare.run(source, log);
    EXPECT_THAT(log.errors, ElementsAre());
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel (" << x << ", " << y << ")");
            const Rgba expected = x == 0 && y == 0 ? glaring
                                  : x < 4 && y < 4 ? glareAt(x, y)
                                                   : Rgba{0, 0, 0, 0};
            EXPECT_EQ(at(output, x, y), expected);
        }
    }
    EXPECT_EQ(host.images.moduleLoads(), 1);
    EXPECT_EQ(host.images.moduleClears(), 1) << "released at the end of the frame";
}

// ---- Nothing to do ----------------------------------------------------------------------------

TEST_F(GlareTest, AFrameItCannotGlareIsPassedThroughWithItsMessage) {
    const ImageFile rays("rays.png", 1, 1, {255, 255, 255});
    const NotAnImageFile notAnImage("rays.txt");
    struct Case {
        const char* what;
        Lines settings;
        FrameBuffers source;
        const char* message;
    };
    const FrameBuffers bright = glaringAt(6, 12, 2, 3, {10, 20, 30, 40});
    const Case cases[] = {
        {"nothing above 0.9 at Fastest", block("0 0 0 0 10 1 0.75"),
         uniformFrame(6, 12, {229, 229, 229, 200}), "[Glare] Nothing to glare."},
        {"a spread of 0", block("2 0 0 0 0 1 0.75"), bright, "[Glare] Nothing to glare."},
        {"a negative spread", block("2 0 0 0 -1 1 0.75"), bright, "[Glare] Nothing to glare."},
        {"a frame without pixels", block("2 0 0 0 10 1 0.75"), FrameBuffers(0, 4),
         "[Glare] Nothing to glare."},
        {"streaks over a dark frame: the rays image is released",
         block("0 1 0 0 10 1 0.75", rays.path), uniformFrame(6, 12, {9, 9, 9, 9}),
         "[Glare] Nothing to glare."},
        {"streaks without a rays image", block("2 1 0 0 10 1 0.75"), bright,
         "[Glare] Rays image invalid."},
        {"streaks with a file that is no image", block("2 1 0 0 10 1 0.75", notAnImage.path),
         bright, "[Glare] Rays image invalid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Glare glare(c.settings);
        host.messages.clear();
        FilterPassLog log;
        const FrameBuffers output = glare.run(c.source, log);
        EXPECT_EQ(output.rgba, c.source.rgba);
        EXPECT_THAT(log.errors, ElementsAre());
        EXPECT_THAT(calls(log), ElementsAreArray(passThroughCalls(c.source.height)));
        ASSERT_EQ(host.messages.messages().size(), 1u);
        const MessageLog::Message& message = host.messages.messages()[0];
        EXPECT_EQ(message.kind, "error");
        EXPECT_EQ(message.text, c.message);
        EXPECT_TRUE(message.secondWasNull);
        EXPECT_THAT(host.images.leftLoaded(), ElementsAre());
    }
}

// ---- Progress ---------------------------------------------------------------------------------

TEST_F(GlareTest, FourPassesStepOneOneSevenAndOneAfterEveryTenthRow) {
    Glare glare(block("2 0 0 0 10 1 0.75"));
    const FrameBuffers source = glaringAt(3, 25, 1, 12);
    FilterPassLog log;
    const FrameBuffers output = glare.run(source, log);
    std::vector<std::pair<Call::Kind, int>> expected{{Call::init, 25}};
    for (const int steps : {1, 1, 7, 1}) {
        for (int tenthRow = 0; tenthRow < 3; ++tenthRow) expected.emplace_back(Call::step, steps);
    }
    expected.emplace_back(Call::done, 0);
    EXPECT_THAT(calls(log), ElementsAreArray(expected));
    EXPECT_THAT(log.errors, ElementsAre());

    FilterPassLog withoutMonitor;
    EXPECT_EQ(glare.run(source, withoutMonitor, /*withMonitor=*/false).rgba, output.rgba);
    EXPECT_THAT(withoutMonitor.monitor, ElementsAre());
}

// ---- Settings block ---------------------------------------------------------------------------

TEST_F(GlareTest, TheDefaultBlockIsFourLinesOf512Bytes) {
    Glare glare;
    const TextSaveStream out = glare.saved();
    EXPECT_THAT(out.lines(), ElementsAre("2 0 0 0 1 1 0.75", "//", "//", "0 0 0"));
    for (const StreamWrite& write : out.writes()) EXPECT_EQ(write.count, 512);
    EXPECT_STREQ(glare.handler.description(glare.instance), "VelaLight Glare");
}

// The text block of a host envelope with these keys.
Lines envelopeLines(const std::vector<EnvelopeKey>& keys) {
    StandInHost& host = StandInHost::current();
    const EnvelopeHandle envelope = host.envelopes.create({keys});
    TextSaveStream out;
    host.envelopes.save(envelope, out.record());
    host.envelopes.destroy(envelope);
    return out.lines();
}

Lines concatenated(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(GlareTest, ABlockComesBackAsItWasLoaded) {
    const Lines spread = envelopeLines({{0, 2}, {1, 4}});
    const Lines contrast = envelopeLines({{0, 0.5}});
    const Lines full = concatenated(
        {{"4 1 1 1 2.5 0.5 0.25", "//a comment", "//rays.png", "1 0 1"}, spread, contrast});
    Glare glare(full);
    EXPECT_EQ(glare.saved().lines(), full);

    Glare copy;
    EXPECT_EQ(copy.handler.copy(glare.instance, copy.instance), 0);
    EXPECT_EQ(copy.saved().lines(), full);

    // An empty fourth record removes all three envelopes.
    glare.load({"4 1 1 1 2.5 0.5 0.25", "//a comment", "//rays.png", ""});
    EXPECT_EQ(glare.saved().lines(),
              (Lines{"4 1 1 1 2.5 0.5 0.25", "//a comment", "//rays.png", "0 0 0"}));
    EXPECT_EQ(copy.saved().lines(), full) << "the copy has envelopes of its own";
}

TEST_F(GlareTest, LinesThatCannotBeReadKeepWhatTheInstanceHad) {
    struct Case {
        const char* what;
        Lines block;
        Lines saved;
    };
    const Case cases[] = {
        {"a name line shorter than its two slashes is an empty name",
         {"3 0 0 0 1 1 0.75", "//a comment long enough to leave bytes behind", "/", "0 0 0"},
         {"3 0 0 0 1 1 0.75", "//a comment long enough to leave bytes behind", "//", "0 0 0"}},
        {"a first line without a digit: quality 0, the rest kept, and the flags count as 0",
         {"x", "//kept", "//name", "1 1 1"},
         {"0 0 0 0 1 1 0.75", "//kept", "//name", "0 0 0"}},
        {"a short block", {"1 0 0 1 4"}, {"1 0 0 1 4 1 0.75", "//", "//", "0 0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Glare glare(c.block);
        EXPECT_EQ(glare.saved().lines(), c.saved);
    }
}

TEST_F(GlareTest, TheSpreadEnvelopeIsSampledAtTheFrameTime) {
    // The block's own spread is 1; the envelope gives 10 at time 2, and -1 at time 0.
    Glare glare(concatenated(
        {{"2 0 0 0 1 1 0.75", "//", "//", "1 0 0"}, envelopeLines({{0, -1}, {2, 10}})}));
    const FrameBuffers source = glaringAt(7, 7, 3, 3);
    FilterPassLog log;
    const FrameBuffers output = glare.run(source, log, true, /*time=*/2.0);
    EXPECT_EQ(at(output, 4, 3), glareAt(1, 0));
    EXPECT_EQ(at(output, 0, 0), glareAt(3, 3));

    FilterPassLog atZero;
    EXPECT_EQ(glare.run(source, atZero, true, 0.0).rgba, source.rgba) << "nothing to glare";
}

TEST_F(GlareTest, OnlyVersionTwoActivates) {
    Module light("VelaLight");
    HandlerTable table;
    std::memset(&table, 0, sizeof table);
    for (const int version : {1, 3}) {
        EXPECT_EQ(light.activate(imageFilterHandlerClass, glareName, version,
                                 StandInHost::globalFunc(), &table),
                  activateRefused);
    }
    EXPECT_EQ(table.imageFilter.create, nullptr);
}

// ---- The demo: street lamps rendered without and with the filter ------------------------------

TEST_F(GlareTest, TheDemoLampsBloomAndNothingDarkens) {
    RenderLog plainLog, glareLog;
    const FrameBuffers plain = renderExample("lamps.json", plainLog);
    const FrameBuffers glared = renderExample("lamps_glare.json", glareLog);
    EXPECT_THAT(glareLog.errors, ElementsAre());
    ASSERT_EQ(glared.rgba.size(), plain.rgba.size());
    int brightened = 0;
    for (std::size_t i = 0; i < plain.rgba.size(); ++i) {
        ASSERT_GE(glared.rgba[i], plain.rgba[i]) << "byte " << i;
        brightened += i % 4 != 3 && glared.rgba[i] >= plain.rgba[i] + 8;
    }
    // A spread of 1, the default, lights far fewer: the scene's settings file was read.
    EXPECT_GT(brightened, int(plain.rgba.size() / 4));
}

// ---- Workers ----------------------------------------------------------------------------------

// 53 x 37 (37 rows: no count of several workers splits them evenly), about one pixel in six
// bright, every alpha and special byte.
FrameBuffers speckledFrame() {
    FrameBuffers frame(53, 37);
    std::uint32_t state = 2024;
    const auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 16; };
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const bool bright = next() % 6 == 0;
            const int base = bright ? 120 + int(next() % 136) : int(next() % 120);
            paint(frame, x, y,
                  {std::uint8_t(base), std::uint8_t(next() % (base + 1)),
                   std::uint8_t(next() % (base + 1)), std::uint8_t(next() % 256)});
            frame.special[frame.index(x, y)] = std::uint8_t(next() % 256);
        }
    }
    return frame;
}

// The filter's bytes from one worker and from several, with wide vectors where the processor has
// them and without, are the plain loops' bytes, at every quality and at a spread whose reach is
// longer than a run of rows.
TEST_F(GlareTest, GivesThePlainLoopsBytesAtEveryQualityWithOneWorkerAndSeveral) {
    const FrameBuffers source = speckledFrame();
    for (const float spread : {1.0f, 6.0f}) {
        for (int quality = 0; quality < 5; ++quality) {
            const FrameBuffers expected = plainLoopsOutput(quality, spread, source);
            for (const bool narrow : {false, true}) {
                const ForcedNarrowVectors vectors(narrow);
                for (const int workers : {1, 2, 5, 64}) {
                    SCOPED_TRACE(testing::Message()
                                 << "quality " << quality << ", spread " << spread << ", "
                                 << workers << " workers" << (narrow ? ", narrow vectors" : ""));
                    const ForcedWorkers forced(workers);
                    Glare glare(block(std::to_string(quality) + " 0 0 0 " + std::to_string(spread) +
                                      " 1 0.75"));
                    FilterPassLog log;
                    EXPECT_EQ(glare.run(source, log).rgba, expected.rgba);
                    EXPECT_THAT(log.errors, ElementsAre());
                }
            }
        }
    }
}

#ifdef __linux__
int threadCount() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        count += entry.is_directory() ? 1 : 0;
    }
    return count;
}

// A joined thread leaves the task list a moment after the join returns, later still under an
// emulator: the count is read again until it drops to the one wanted or a few seconds pass.
int threadCountOnceSettledAt(int wanted) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int count = threadCount();
    while (count != wanted && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        count = threadCount();
    }
    return count;
}

// The threads kept waiting for the next frame end as the module unloads: its shut-down ends them
// before its code goes away.
TEST_F(GlareTest, TheThreadsKeptBetweenFramesEndAsTheModuleUnloads) {
    // A thread started and ended first, so that a sanitizer's own thread is counted in before.
    platform::runWorkers(2, [](int) {});
    const int withOneKept = threadCount();  // the calling thread is the other worker
    platform::stopWorkers();
    const int before = threadCountOnceSettledAt(withOneKept - 1);
    {
        const ForcedWorkers forced(3);
        Glare glare(block("2 0 0 0 6 1 0.75"));
        FilterPassLog log;
        glare.run(speckledFrame(), log);
        glare.run(speckledFrame(), log);
        EXPECT_EQ(threadCount(), before + 2);  // the calling thread is the third worker
    }
    EXPECT_EQ(threadCountOnceSettledAt(before), before);
}
#endif

// Streaks, specified surfaces and overlay only come out of several workers as out of one, and
// without wide vectors as with them.
TEST_F(GlareTest, SeveralWorkersGiveTheBytesOfOneWithEverySetting) {
    const ImageFile rays("rays.png", 3, 2,
                         {0, 0, 0, 255, 255, 255, 90, 20, 200, 255, 0, 0, 40, 40, 40, 0, 255, 128});
    const FrameBuffers source = speckledFrame();
    for (const char* flags : {"1 0 0", "0 1 0", "0 0 1", "1 1 1"}) {
        for (int quality = 0; quality < 5; ++quality) {
            SCOPED_TRACE(testing::Message() << "quality " << quality
                                            << ", streaks, specified "
                                               "surfaces, overlay only: "
                                            << flags);
            const Lines settings =
                block(std::to_string(quality) + " " + flags + " 4 1 0.6", rays.path);
            std::vector<std::uint8_t> one;
            for (const bool narrow : {false, true}) {
                const ForcedNarrowVectors vectors(narrow);
                for (const int workers : {1, 3, 8}) {
                    const ForcedWorkers forced(workers);
                    Glare glare(settings);
                    FilterPassLog log;
                    const FrameBuffers output = glare.run(source, log);
                    EXPECT_THAT(log.errors, ElementsAre());
                    if (one.empty()) {
                        one = output.rgba;
                    } else {
                        EXPECT_EQ(output.rgba, one)
                            << workers << " workers" << (narrow ? ", narrow vectors" : "");
                    }
                }
            }
        }
    }
}

}  // namespace
