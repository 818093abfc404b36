// VelaWater_Ocean: the wave model taken apart, then both servers through the loaded module with
// byte-exact settings blocks.
#include "water/ocean.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "host/frame_buffers.h"
#include "host/loader.h"
#include "host/renderer.h"
#include "host/scene.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "library/settings_io.h"
#include "tests/end_marking_stream.h"
#include "tests/host/shader_sample.h"

namespace {
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Bytes = std::vector<unsigned char>;
using Lines = std::vector<std::string>;
using Envelopes = std::vector<std::vector<EnvelopeChannel>>;

// The name under which both handler classes are activated.
constexpr char oceanName[] = "VelaWater_Ocean";

// The displacement's text block at the defaults, line by line.
const Lines defaultLines = {"1 50 100 0.75 0 10 0.25 4 1", "0 0 1 0", "//", "0 0 0 0"};

// Copies the block and replaces one line, so each case starts from the defaults and changes one
// thing.
Lines withLine(Lines block, std::size_t line, const std::string& text) {
    block[line] = text;
    return block;
}

// An envelope of one channel per value, each constant.
std::vector<EnvelopeChannel> constant(std::initializer_list<double> values) {
    // constant({10, 0.25}) gives two channels, each with one key at time 0, of 10 and of 0.25.
    std::vector<EnvelopeChannel> channels;
    for (double v : values) channels.push_back({{0, v}});
    return channels;
}

// Every acquire released, no envelope misused or left behind.
class OceanTest : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_THAT(host.globals.unreleased(), ElementsAre());
        EXPECT_THAT(host.envelopes.errors(), ElementsAre());
    }
    StandInHost host;
};

// ---- The wave model -----------------------------------------------------------------------------
// An instance of the tests' own, its settings loaded from a text block.
struct Sea {
    // The envelopes are queued before the load, one entry per set flag in flag order (size, speed,
    // flats, direction), so the load's envelope reads find them.
    explicit Sea(const Lines& block = defaultLines, Envelopes envelopes = {}) {
        StandInHost::current().envelopes.supplyOnLoad(std::move(envelopes));
        TextLoadStream in(block);
        ocean.loadText(in.record());
    }
    // Gathers the active slots in order. A null table, as before the first new-time, gives none.
    std::vector<OceanWave> waves() const {
        std::vector<OceanWave> active;
        for (int slot = 0; ocean.waveTable && slot < OceanEffect::waveSlots; ++slot) {
            if (ocean.waveTable[slot].active != 0) active.push_back(ocean.waveTable[slot]);
        }
        return active;
    }
    OceanEffect ocean{StandInHost::globalFunc(), 0};
};

TEST_F(OceanTest, GenerationFollowsTheSettingsAndEnvelopesOfTheFrame) {
    // b is the ratio between neighbouring sizes. Smallest 0.25 over largest 10 is 0.025, and four
    // sizes make three steps, so the sizes are 10, 10b, 10b² and 0.25.
    const double b = 0.2924017738212866;  // 0.025^(1/3)
    struct Case {
        const char* what;
        Lines block;
        Envelopes envelopes;
        std::function<void(const Sea&)> check;
    };
    const Case cases[] = {
        {"the defaults: four sizes in three directions",
         defaultLines,
         {},
         [&](const Sea& sea) {
             const auto waves = sea.waves();
             // Four sizes times three directions. The waves come size by size, so waves[3] is the
             // first wave of the second size.
             ASSERT_EQ(waves.size(), 12u);
             EXPECT_DOUBLE_EQ(waves[0].wavelength, 10);
             EXPECT_DOUBLE_EQ(waves[0].crossLength, 15);
             EXPECT_NEAR(waves[0].amplitude, 0.9, 1e-7);
             EXPECT_NEAR(waves[3].wavelength, 10 * b, 1e-12);
             EXPECT_NEAR(waves[11].wavelength, 0.25, 1e-12);
             EXPECT_EQ(waves[0].loop, 0);
         }},
        {"number between 1: the largest alone",
         withLine(defaultLines, 0, "1 50 100 0.75 0 10 0 1 1"),
         {},
         [](const Sea& sea) {
             const auto waves = sea.waves();
             ASSERT_EQ(waves.size(), 3u);
             for (const OceanWave& w : waves) EXPECT_DOUBLE_EQ(w.wavelength, 10);
         }},
        {"a number-between envelope at 2.9 gives two sizes",
         withLine(defaultLines, 3, "1 0 0 0"),
         {constant({10, 0.25, 2.9, 1})},
         [](const Sea& sea) {
             // Flags 1 0 0 0 read the size envelope. Its number 2.9 is truncated to 2 sizes, which
             // gives 6 waves, the last at the smallest length 0.25.
             EXPECT_EQ(sea.waves().size(), 6u);
             EXPECT_DOUBLE_EQ(sea.waves()[5].wavelength, 0.25);
         }},
        {"a number-between envelope at 0 gives one",
         withLine(defaultLines, 3, "1 0 0 0"),
         {constant({10, 0.25, 0, 1})},
         [](const Sea& sea) {
             // A number between of 0 from the envelope is raised to 1, so only the largest size is
             // kept.
             EXPECT_EQ(sea.waves().size(), 3u);
             EXPECT_EQ(sea.ocean.currentNumber, 1);
         }},
        {"looping nine sizes asks for 54 waves: the smallest size's last four go",
         {"1 50 100 0.75 0 10 0.25 9 1", "1 0 1 0", "//", "0 0 0 0"},
         {},
         [](const Sea& sea) {
             // Looping doubles each size's waves: 9 sizes × 3 directions × 2 copies = 54, but the
             // table holds 50. Within a size each direction's first copy precedes its second, so
             // waves[48] and waves[49] are the ninth size's first direction.
             const auto waves = sea.waves();
             ASSERT_EQ(waves.size(), 50u);
             EXPECT_NEAR(waves[49].wavelength, 0.25, 1e-12);
             EXPECT_NEAR(waves[49].cosine, -0.5, 1e-7) << "the first direction";
             EXPECT_EQ(waves[49].frameOffset, 25) << "the second copy, half a loop on";
             EXPECT_EQ(waves[48].frameOffset, 0);
             EXPECT_DOUBLE_EQ(waves[49].phase, waves[48].phase + 5);
             EXPECT_EQ(waves[3].frameOffset, 16 + 25) << "the second direction's second copy";
             EXPECT_EQ(waves[5].frameOffset, 32 + 25) << "the third direction's second copy";
         }},
        {"directed at 90 degrees",
         {"1 50 100 0.75 90 10 0.25 4 1", "0 0 1 1", "//", "0 0 0 0"},
         {},
         [](const Sea& sea) {
             // The choices 0 0 1 1 turn the direction on, and with the angle at 90 there is a
             // single direction. So the four sizes keep one wave each.
             const auto waves = sea.waves();
             ASSERT_EQ(waves.size(), 4u);
             for (const OceanWave& w : waves) {
                 EXPECT_NEAR(w.cosine, 0, 1e-15);
                 EXPECT_DOUBLE_EQ(w.sine, 1);
             }
             // along = -z and across = x: the same as a wave along x at (-z, x).
             OceanWave alongX = waves[0];
             // alongX is the same wave turned to angle 0, and the point's x and z are turned to
             // match.
             alongX.cosine = 1;
             alongX.sine = 0;
             EXPECT_NEAR(OceanEffect::waveHeight(waves[0], {1.3, 0, 2.6}, 4),
                         OceanEffect::waveHeight(alongX, {-2.6, 0, 1.3}, 4), 1e-12);
         }},
        {"a flats envelope below 0 gives size and variation 0",
         withLine(defaultLines, 3, "0 0 1 0"),
         {constant({-5, -0.5})},
         [](const Sea& sea) {
             // The flats envelope's -5 and -0.5 come out as 0.
             EXPECT_EQ(sea.ocean.currentFlatsSize, 0);
             EXPECT_EQ(sea.ocean.currentFlatsVariation, 0);
             EXPECT_EQ(sea.ocean.flatsSize, 100) << "the settings stay as they are";
         }},
        {"a direction envelope at 400 gives 360",
         withLine(defaultLines, 3, "0 0 0 1"),
         {constant({400})},
         [](const Sea& sea) { EXPECT_EQ(sea.ocean.currentAngle, 360); }},
        {"a size envelope below 0 gives largest and smallest 0 and leaves steepness",
         withLine(defaultLines, 3, "1 0 0 0"),
         {constant({-1, -2, 3.5, -4})},
         [](const Sea& sea) {
             // Largest -1 and smallest -2 become 0, 3.5 is truncated to 3, and -4 is kept. A
             // wavelength of 0 is refused, so no wave is made.
             EXPECT_EQ(sea.ocean.currentLargest, 0);
             EXPECT_EQ(sea.ocean.currentSmallest, 0);
             EXPECT_EQ(sea.ocean.currentNumber, 3);
             EXPECT_EQ(sea.ocean.currentSteepness, -4);
             EXPECT_TRUE(sea.waves().empty()) << "no wave of length 0";
         }},
        // However many sizes a block asks for, those that follow a size keeping no wave keep none.
        {"a largest of 0 keeps no wave",
         withLine(defaultLines, 0, "1 50 100 0.75 0 0 0.25 2000000000 1"),
         {},
         [](const Sea& sea) { EXPECT_TRUE(sea.waves().empty()); }},
        {"a smallest below 0 keeps the largest size alone: the ratio is no number",
         withLine(defaultLines, 0, "1 50 100 0.75 0 10 -1 2000000000 1"),
         {},
         [](const Sea& sea) {
             // With no usable ratio only the first size, the largest, is generated, in its three
             // directions.
             const auto waves = sea.waves();
             ASSERT_EQ(waves.size(), 3u);
             for (const OceanWave& w : waves) EXPECT_DOUBLE_EQ(w.wavelength, 10);
         }},
        {"an infinite steepness keeps no wave",
         withLine(defaultLines, 3, "1 0 0 0"),
         {constant({10, 0.25, 2e9, 1e39})},
         [](const Sea& sea) {
             // 1e39 lies beyond the float range, so the current steepness is infinite, while the
             // number 2e9 is taken whole.
             EXPECT_EQ(sea.ocean.currentNumber, 2000000000);
             EXPECT_TRUE(std::isinf(sea.ocean.currentSteepness));
             EXPECT_TRUE(sea.waves().empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sea sea(c.block, c.envelopes);
        // Builds the waves for frame 12 from the settings and from the envelopes at time 0.5.
        // Every check reads the waves only after this call.
        sea.ocean.newTime(0.5, 12);
        EXPECT_EQ(sea.ocean.currentFrame, 12);
        c.check(sea);
    }
}

TEST_F(OceanTest, TheDefaultDirectionsLieAt120DegreesEitherSideOfX) {
    Sea sea;
    sea.ocean.newTime(0, 1);
    const auto waves = sea.waves();
    ASSERT_EQ(waves.size(), 12u);
    const double s = std::sqrt(3.0) / 2;
    // The cosines and sines of -120°, 0° and 120°.
    const double expected[3][2] = {{-0.5, -s}, {1, 0}, {-0.5, s}};
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(waves[j].cosine, expected[j][0], 1e-7);
        EXPECT_NEAR(waves[j].sine, expected[j][1], 1e-7);
    }
}

// Worked in double precision from the wave formulas and the lattice noise, at one point.
TEST_F(OceanTest, HeightsSlopesAndFlatsMatchWorkedValues) {
    const Vector p(3.7, 0.4, -2.2);
    struct Case {
        const char* what;
        const char* choices;
        int frame;
        double height, slopeX, slopeZ;
    };
    // 0 0 1 0 is the default choices (world coordinates, no loop), and 1 0 1 0 adds the loop.
    const Case cases[] = {
        {"defaults, frame 1", "0 0 1 0", 1, -0.09907444359122569, -0.013373071300762117,
         -0.06979318156274847},
        {"defaults, frame 30", "0 0 1 0", 30, 0.060844590266590004, 0.014065652608061464,
         -0.05785763476337061},
        {"looping, frame 1", "1 0 1 0", 1, 0.17118714521269737, 0.012973713837723793,
         0.017518523880706346},
        {"looping, frame 30", "1 0 1 0", 30, 0.4271470975089104, -0.06112036361478575,
         0.026421668702861723},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sea sea(withLine(defaultLines, 1, c.choices));
        sea.ocean.newTime(0, c.frame);
        EXPECT_NEAR(sea.ocean.height(p), c.height, 1e-5);
        const Vector slope = sea.ocean.slope(p);
        EXPECT_NEAR(slope.x, c.slopeX, 1e-5);
        // The slope never has a y part.
        EXPECT_EQ(slope.y, 0);
        EXPECT_NEAR(slope.z, c.slopeZ, 1e-5);
    }
    // The flats factor at two points, with size 100 and variation 0.75.
    EXPECT_NEAR(OceanEffect::flats(p, 100, 0.75), 0.8960965203379929, 1e-5);
    EXPECT_NEAR(OceanEffect::flats({123.4, 0, -56.7}, 100, 0.75), 1.5098936722611955, 1e-5);

    // Flats on: -0.09907 from frame 1 times the factor 0.89610 at p gives -0.08878.
    Sea calm(withLine(defaultLines, 1, "0 1 1 0"));
    calm.ocean.newTime(0, 1);
    EXPECT_NEAR(calm.ocean.height(p), -0.0887802641565201, 1e-5) << "times the flats factor";
}

TEST_F(OceanTest, ALoopRunsOnSixteenBitsAndFades) {
    OceanWave plain{1, 1, 0, 1, 1, 1, 0.3, 0.2, 0, 0, 0};
    OceanWave looping = plain;
    looping.loop = 1;
    looping.frameOffset = 25;
    looping.loopFrames = 50;
    const Vector p(0.35, 0, 0.6);
    // Frame 0 is 65511 frames after offset 25 on 16 bits, and 65511 mod 50 is 11 (not 25).
    const double fade = (1 - std::cos(2 * std::numbers::pi * 11 / 50)) / 2;
    // At position 11 of 50 the fade is (1 - cos(2π·11/50))/2, about 0.406.
    EXPECT_NEAR(OceanEffect::waveHeight(looping, p, 0),
                OceanEffect::waveHeight(plain, p, 11) * fade, 1e-12);
    // Taking 0 - 25 as a plain difference would give 25 mod 50 and a fade of 1, which the loop
    // does not use.
    EXPECT_NE(OceanEffect::waveHeight(looping, p, 0),
              OceanEffect::waveHeight(plain, p, 25) * (1 - std::cos(std::numbers::pi)) / 2);
    // Where the loop starts over, the wave has faded out.
    EXPECT_EQ(OceanEffect::waveHeight(looping, p, 25), 0);
    // Frame 75 is one whole loop later, at position 0 again.
    EXPECT_EQ(OceanEffect::waveSlope(looping, p, 75).x, 0);

    // A loop of 0 frames (or 65536, the same on 16 bits) is no loop.
    for (int frames : {0, 65536}) {
        looping.loopFrames = frames;
        // The looping wave then gives exactly the plain wave's values.
        EXPECT_EQ(OceanEffect::waveHeight(looping, p, 7), OceanEffect::waveHeight(plain, p, 7));
        EXPECT_EQ(OceanEffect::waveSlope(looping, p, 7).z, OceanEffect::waveSlope(plain, p, 7).z);
    }
}

TEST_F(OceanTest, AtWholeNoiseInputsAWaveIsLevel) {
    // along 2 / 1 + frame 4 x speed 0.5 + phase 1 = 5, across 3 / 1 = 3: a lattice point.
    const OceanWave wave{1, 1, 0, 1, 1, 5, 0.5, 1, 0, 0, 0};
    // The noise is 0 at a lattice point, so the wave adds nothing there; half a unit along x it
    // adds something.
    EXPECT_EQ(OceanEffect::waveHeight(wave, {2, 0, 3}, 4), 0);
    EXPECT_NE(OceanEffect::waveHeight(wave, {2.5, 0, 3}, 4), 0);
}

TEST_F(OceanTest, UnusableWavesAreNotAddedAndAFullTableTakesNoMore) {
    OceanWave table[OceanEffect::waveSlots] = {};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // addWave refuses a wavelength of 0 or below and any infinite or NaN input, and writes no slot
    // when it refuses.
    EXPECT_FALSE(addWave(table, 0, 0, 1, 1, 1, 0, 0, 0, 50)) << "wavelength 0";
    EXPECT_FALSE(addWave(table, 0, -2, 1, 1, 1, 0, 0, 0, 50)) << "wavelength below 0";
    EXPECT_FALSE(addWave(table, 0, inf, 1, 1, 1, 0, 0, 0, 50));
    EXPECT_FALSE(addWave(table, 0, 1, nan, 1, 1, 0, 0, 0, 50));
    EXPECT_FALSE(addWave(table, 0, 1, 1, inf, 1, 0, 0, 0, 50));
    EXPECT_FALSE(addWave(table, 0, 1, 1, 1, nan, 0, 0, 0, 50));
    EXPECT_FALSE(addWave(table, nan, 1, 1, 1, 1, 0, 0, 0, 50)) << "a direction of NaN";
    EXPECT_EQ(table[0].active, 0);
    // The slots take wavelengths 1, 2 and so on. Slot 49 then holds 50 and wavelength 99 is
    // refused, so the table has 50 slots.
    for (int i = 0; i < OceanEffect::waveSlots; ++i) {
        EXPECT_TRUE(addWave(table, 0, i + 1, 1, 1, 1, 0, 0, 0, 50));
    }
    EXPECT_FALSE(addWave(table, 0, 99, 1, 1, 1, 0, 0, 0, 50));
    EXPECT_EQ(table[49].wavelength, 50);

    // Sizes beyond the table are not counted through: this would take minutes otherwise.
    Sea many(withLine(defaultLines, 0, "1 2147483647 100 0.75 0 10 0.25 2147483647 1"));
    // Loop frames and number between are at the int maximum with the loop on. Generation stops
    // when the table is full, and the height stays finite.
    many.ocean.loopAnimation = 1;
    many.ocean.newTime(0, 1);
    EXPECT_EQ(many.waves().size(), 50u);
    EXPECT_TRUE(std::isfinite(many.ocean.height({1, 2, 3})));
}

TEST_F(OceanTest, FlatsOfNoSizeAreNoFlats) {
    // A flats size of 0, below 0 or NaN, or a variation of 0, gives a factor of 1, which leaves
    // heights unchanged.
    EXPECT_EQ(OceanEffect::flats({3, 0, 4}, 0, 0.75), 1);
    EXPECT_EQ(OceanEffect::flats({3, 0, 4}, -2, 0.75), 1);
    EXPECT_EQ(OceanEffect::flats({3, 0, 4}, std::nanf(""), 0.75), 1);
    EXPECT_EQ(OceanEffect::flats({3, 0, 4}, 50, 0), 1) << "no variation";
}

// ---- The two servers, loaded as the host loads them ---------------------------------------------
struct Servers {
    Servers() {
        HandlerTable table;
        // The table is zeroed before each activation, so each handler read comes only from that
        // activation's writes.
        std::memset(&table, 0, sizeof table);
        // Both handlers at version 2. BothServersAnswerTheirFlagsAndName shows versions 3 and 1
        // refused.
        EXPECT_EQ(module.activate(displacementHandlerClass, oceanName, 2, StandInHost::globalFunc(),
                                  &table),
                  activateOK);
        displacement = table.displacement;
        std::memset(&table, 0, sizeof table);
        EXPECT_EQ(
            module.activate(shaderHandlerClass, oceanName, 2, StandInHost::globalFunc(), &table),
            activateOK);
        shader = table.shader;
    }
    Module module{"VelaWater"};
    DisplacementHandler displacement{};
    ShaderHandler shader{};
};

// One instance, destroyed with the test.
struct Instance {
    // An instance made by either server. Both kinds are destroyed through the displacement's
    // destroy and read as an OceanEffect by record().
    Instance(const Servers& servers, bool isShader)
        : servers(servers),
          handle(isShader ? servers.shader.create() : servers.displacement.create()) {
        EXPECT_NE(handle, nullptr);
    }
    ~Instance() { servers.displacement.destroy(handle); }
    Instance(const Instance&) = delete;

    void loadText(const Lines& block, Envelopes envelopes = {}) const {
        StandInHost::current().envelopes.supplyOnLoad(std::move(envelopes));
        TextLoadStream in(block);
        EXPECT_EQ(servers.displacement.load(handle, in.record()), 0);
    }
    TextSaveStream savedText() const {
        TextSaveStream out;
        EXPECT_EQ(servers.displacement.save(handle, out.record()), 0);
        return out;
    }
    void loadBinary(const Bytes& block) const {
        BinaryLoadStream in(block);
        EXPECT_EQ(servers.shader.load(handle, in.record()), 0);
    }
    BinarySaveStream savedBinary() const {
        BinarySaveStream out;
        EXPECT_EQ(servers.shader.save(handle, out.record()), 0);
        return out;
    }
    // The point after the displacement, at the frame given to new-time.
    Vector displaced(const Vector& p, int frame) const {
        // New-time at the given frame with the time frame/24, then one evaluation.
        EXPECT_EQ(servers.displacement.newTime(handle, 0, frame, frame / 24.0), 0);
        return evaluated(p);
    }
    Vector evaluated(const Vector& p) const {
        // A zeroed record with the point set; evaluate writes the displaced point back into it.
        DisplacementRecord record{};
        p.get(record.point);
        servers.displacement.evaluate(handle, &record);
        return {record.point[0], record.point[1], record.point[2]};
    }
    // The handle read as the effect's own record, for an instance of either server.
    OceanEffect& record() const { return *static_cast<OceanEffect*>(handle); }

    const Servers& servers;
    void* handle;
};

std::vector<int> counts(const SaveStreamLog& log) {
    std::vector<int> sizes;
    // One size per write, so tests can check how a block was split into writes.
    for (const StreamWrite& write : log.writes()) sizes.push_back(write.count);
    return sizes;
}

Bytes word(std::uint32_t w) {
    // The most significant byte comes first.
    return {Bytes::value_type(w >> 24), Bytes::value_type(w >> 16), Bytes::value_type(w >> 8),
            Bytes::value_type(w)};
}

Bytes operator+(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The shader's block at the defaults, worked word by word.
Bytes defaultBinaryBlock() {
    // The nine numbers in defaultLines' order, then four choice words, 256 comment bytes and four
    // flag bytes: 13 × 4 + 256 + 4 = 312 bytes.
    return concat({word(0x3F800000), word(50), word(0x42C80000), word(0x3F400000), word(0),
                   word(0x41200000), word(0x3E800000), word(4), word(0x3F800000), word(0), word(0),
                   word(1), word(0), Bytes(256, 0), Bytes(4, 0)});
}

TEST_F(OceanTest, BothServersAnswerTheirFlagsAndName) {
    Servers servers;
    const Instance displacement(servers, false), shader(servers, true);
    EXPECT_EQ(displacement.record().isShader, 0);
    EXPECT_EQ(shader.record().isShader, 1);
    // The default coordinates choice 1 gives world coordinates; the choices 0 0 0 0 below give
    // object coordinates.
    EXPECT_EQ(servers.displacement.flags(displacement.handle), displaceWorldCoordinates);
    displacement.loadText(withLine(defaultLines, 1, "0 0 0 0"));
    EXPECT_EQ(servers.displacement.flags(displacement.handle), displaceObjectCoordinates);
    EXPECT_EQ(servers.shader.flags(shader.handle), shaderNormal);
    EXPECT_STREQ(servers.displacement.description(displacement.handle), "VelaWater Ocean");
    EXPECT_STREQ(servers.shader.description(shader.handle), "VelaWater Ocean");
    EXPECT_EQ(servers.shader.init(shader.handle), 0);

    HandlerTable table{};
    // Version 3 of the shader and version 1 of the displacement are refused.
    EXPECT_EQ(servers.module.activate(shaderHandlerClass, oceanName, 3, StandInHost::globalFunc(),
                                      &table),
              activateRefused);
    EXPECT_EQ(servers.module.activate(displacementHandlerClass, oceanName, 1,
                                      StandInHost::globalFunc(), &table),
              activateRefused);
}

TEST_F(OceanTest, TheDefaultBlocksHoldByteForByte) {
    Servers servers;
    const Instance displacement(servers, false), shader(servers, true);

    const TextSaveStream text = displacement.savedText();
    EXPECT_THAT(text.lines(), ElementsAreArray(defaultLines));
    EXPECT_THAT(counts(text), ElementsAre(512, 512, 512, 512)) << "the comment a whole record too";
    // The first line, "1 50 100 0.75 0 10 0.25 4 1", has 27 characters, so byte 27 is the first
    // after it.
    EXPECT_EQ(text.writes()[0].bytes[27], 0) << "a NUL after the line";
    EXPECT_EQ(text.writes()[2].bytes, Bytes({'/', '/'}) + Bytes(510, 0));

    const BinarySaveStream binary = shader.savedBinary();
    EXPECT_EQ(binary.bytes().size(), 312u);
    EXPECT_EQ(binary.bytes(), defaultBinaryBlock());
    // Thirteen 4-byte words, the 256-byte comment and the 4 flag bytes, each as its own write.
    std::vector<int> expected(13, 4);
    expected.push_back(256);
    expected.push_back(4);
    EXPECT_THAT(counts(binary), ElementsAreArray(expected));
}

TEST_F(OceanTest, BothBlocksRoundTripWithTheirEnvelopes) {
    Servers servers;
    // Loop frames of 100000 with every flag set. The keys follow flag order: four size channels,
    // one speed, two flats, one direction.
    const Lines text = {"0.5 100000 40 0.25 33.5 12 0.5 6 1.5", "1 1 0 1", "//choppy", "1 1 1 1"};
    const Envelopes keys = {constant({12, 0.5, 6, 1.5}), constant({2}), constant({40, 0.3}),
                            constant({45})};
    const Instance first(servers, false);
    first.loadText(text, keys);
    const TextSaveStream saved = first.savedText();
    EXPECT_EQ(std::vector<std::string>(saved.lines().begin(), saved.lines().begin() + 4), text)
        << "loop frames beyond 16 bits stay an int";

    const Instance second(servers, false);
    {
        TextLoadStream in(saved.lines());
        EXPECT_EQ(servers.displacement.load(second.handle, in.record()), 0);
        // overran() is false: the load asked for no line past those saved.
        EXPECT_FALSE(in.overran());
    }
    EXPECT_EQ(second.savedText().lines().size(), saved.lines().size());
    // Runs new-time at frame 1. The speed 2, variation 0.3 and angle 45 below are the envelopes'
    // values, where the block holds 0.5, 0.25 and 33.5.
    second.displaced({0, 0, 0}, 1);
    EXPECT_EQ(second.record().currentSmallest, 0.5f) << "the envelopes came back";
    EXPECT_EQ(second.record().currentWaveSpeed, 2);
    EXPECT_EQ(second.record().currentFlatsVariation, 0.3f);
    EXPECT_EQ(second.record().currentAngle, 45);
    EXPECT_EQ(second.record().loopFrames, 100000);
    EXPECT_STREQ(second.record().comment.data(), "choppy");

    // The same settings through the shader's words, and back.
    const Instance shader(servers, true);
    // Copies from a displacement instance into a shader instance. The shader's block ends in its
    // four flag bytes, 308 to 311, all of them set.
    servers.shader.copy(second.handle, shader.handle);
    const BinarySaveStream binary = shader.savedBinary();
    EXPECT_EQ(Bytes(binary.bytes().begin() + 308, binary.bytes().begin() + 312),
              (Bytes{1, 1, 1, 1}));
    const Instance again(servers, true);
    {
        BinaryLoadStream in(binary.bytes());
        EXPECT_EQ(servers.shader.load(again.handle, in.record()), 0);
        EXPECT_FALSE(in.overran());
        // The position equals the size: load read the whole block and nothing past it.
        EXPECT_EQ(in.position(), binary.bytes().size());
    }
    EXPECT_EQ(again.savedBinary().bytes(), binary.bytes());
    EXPECT_EQ(again.record().direction, 1);
    EXPECT_EQ(again.record().steepness, 1.5f);
}

// The displacement's block is lines, but a host may keep it in a binary stream, which hands load
// exactly the bytes save gave it: each of them comes back whole, its comment line too.
TEST_F(OceanTest, TheDisplacementBlockComesBackThroughEitherStream) {
    Servers servers;
    struct Case {
        const char* what;
        Lines block;
        Envelopes envelopes;
    };
    const Case cases[] = {
        {"the defaults", defaultLines, {}},
        {"every envelope, a comment",
         {"0.5 100000 40 0.25 33.5 12 0.5 6 1.5", "1 1 0 1", "//choppy", "1 1 1 1"},
         {constant({12, 0.5, 6, 1.5}), constant({2}), constant({40, 0.3}), constant({45})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Instance source(servers, false);
        source.loadText(c.block, c.envelopes);

        BinarySaveStream binary;
        servers.displacement.save(source.handle, binary.record());
        // In the displacement's binary save the third 512-byte record, bytes 1024 to 1535, is the
        // comment line padded with zeros.
        const Bytes comment = Bytes(binary.bytes().begin() + 1024, binary.bytes().begin() + 1536);
        const std::string text = c.block[2];
        EXPECT_EQ(comment, Bytes(text.begin(), text.end()) + Bytes(512 - text.size(), 0));
        const Instance fromBinary(servers, false);
        BinaryLoadStream binaryIn(binary.bytes());
        servers.displacement.load(fromBinary.handle, binaryIn.record());
        // Load read exactly the bytes that save wrote.
        EXPECT_EQ(binaryIn.position(), binary.bytes().size());
        EXPECT_FALSE(binaryIn.overran());
        BinarySaveStream binaryAgain;
        servers.displacement.save(fromBinary.handle, binaryAgain.record());
        EXPECT_EQ(binaryAgain.bytes(), binary.bytes());

        const TextSaveStream lines = source.savedText();
        EXPECT_EQ(Lines(lines.lines().begin(), lines.lines().begin() + 4), c.block);
        const Instance fromText(servers, false);
        TextLoadStream textIn(lines.lines());
        servers.displacement.load(fromText.handle, textIn.record());
        EXPECT_EQ(textIn.position(), lines.lines().size());
        EXPECT_FALSE(textIn.overran());
        const TextSaveStream linesAgain = fromText.savedText();
        EXPECT_EQ(linesAgain.lines(), lines.lines());
        // The text writes keep their sizes through the round trip too.
        EXPECT_EQ(counts(linesAgain), counts(lines));
    }
}

TEST_F(OceanTest, EnvelopeFlagsLoadWhatTheySayAndRemoveTheRest) {
    Servers servers;
    const Instance ocean(servers, false);
    ocean.loadText(withLine(defaultLines, 3, "1 1 1 1"),
                   {constant({1, 1, 1, 1}), constant({1}), constant({1, 1}), constant({1})});
    // A second load with only the speed flag set removes the three other envelopes and replaces
    // the speed envelope with one of 3.
    ocean.loadText(withLine(defaultLines, 3, "0 1 0 0"), {constant({3})});
    const OceanEffect& record = ocean.record();
    EXPECT_FALSE(record.sizeEnvelope.hasEnvelope());
    EXPECT_TRUE(record.animationEnvelope.hasEnvelope());
    EXPECT_FALSE(record.flatsEnvelope.hasEnvelope());
    EXPECT_FALSE(record.directionEnvelope.hasEnvelope());
    ocean.displaced({0, 0, 0}, 1);
    EXPECT_EQ(record.currentWaveSpeed, 3);

    // The shader's flag bytes alike.
    const Instance shader(servers, true);
    Bytes block = defaultBinaryBlock();
    // Byte 309 is the second flag byte, the speed envelope's, and one envelope is queued for it.
    block[309] = 1;
    StandInHost::current().envelopes.supplyOnLoad({constant({5})});
    shader.loadBinary(block);
    EXPECT_TRUE(shader.record().animationEnvelope.hasEnvelope());
    EXPECT_FALSE(shader.record().sizeEnvelope.hasEnvelope());
}

// A host that marks the end of its data (a read answered below 0) has the block keep what it no
// longer holds. The stand-in answers 0 there, as for an empty line, which says nothing of the
// end: the comment is taken as it was read and flags that cannot be read count as 0.
TEST_F(OceanTest, BlocksCutShortKeepWhatTheyDoNotDeliver) {
    Servers servers;
    const Instance text(servers, false);
    text.loadText({"2 50 100 0.75 0 10 0.25 4 1", "1 1 0 1", "//kept", "0 1 0 0"}, {constant({3})});
    // This stream holds one line and then answers below 0. Speed 0.5 and frames 20 are read, and
    // the rest of that line fails.
    EndMarkingTextStream marked({"0.5 20"});
    EXPECT_EQ(servers.displacement.load(text.handle, marked.record()), 0);
    EXPECT_EQ(text.record().waveSpeed, 0.5f);
    EXPECT_EQ(text.record().loopFrames, 20);
    // Largest keeps the 10 from the earlier load.
    EXPECT_EQ(text.record().largest, 10) << "the line failed where it ended";
    EXPECT_EQ(text.record().loopAnimation, 1);
    EXPECT_EQ(text.record().coordinates, 0);
    EXPECT_STREQ(text.record().comment.data(), "kept");
    EXPECT_TRUE(text.record().animationEnvelope.hasEnvelope());

    text.loadText({"0.25 30"});
    EXPECT_EQ(text.record().loopFrames, 30);
    EXPECT_EQ(text.record().loopAnimation, 1) << "a line that holds nothing fails";
    EXPECT_STREQ(text.record().comment.data(), "");
    EXPECT_FALSE(text.record().animationEnvelope.hasEnvelope());

    const Instance shader(servers, true);
    StandInHost::current().envelopes.supplyOnLoad({constant({3})});
    Bytes full = defaultBinaryBlock();
    full[309] = 1;
    shader.loadBinary(full);
    // Two words and one byte: speed 2 and frames 7 load. The lone byte is no flats size, so it and
    // everything after keep their values, the speed envelope too.
    Bytes cut = concat({word(0x40000000), word(7), Bytes{0x42}});  // speed 2, loop frames 7, ...
    shader.loadBinary(cut);
    EXPECT_EQ(shader.record().waveSpeed, 2);
    EXPECT_EQ(shader.record().loopFrames, 7);
    EXPECT_EQ(shader.record().flatsSize, 100) << "half a word is no word";
    EXPECT_EQ(shader.record().steepness, 1);
    EXPECT_EQ(shader.record().coordinates, 1);
    EXPECT_TRUE(shader.record().animationEnvelope.hasEnvelope());
}

TEST_F(OceanTest, CreateWithoutEnvelopesAnswersNoInstance) {
    Servers servers;
    // With the envelope handler global absent, neither server creates an instance.
    host.globals.setAbsent(envelopeHandlerGlobal);
    EXPECT_EQ(servers.displacement.create(), nullptr);
    EXPECT_EQ(servers.shader.create(), nullptr);
    // destroy accepts a null handle.
    servers.displacement.destroy(nullptr);
}

TEST_F(OceanTest, TheDisplacementLiftsYAloneByTheSea) {
    Servers servers;
    const Instance ocean(servers, false);
    DisplacementRecord record;
    // 0xA5 fills the record, so any field that evaluate does not write can be seen unchanged.
    std::memset(&record, 0xA5, sizeof record);
    const double p[3] = {3.7, 0.4, -2.2};
    std::memcpy(record.point, p, sizeof p);
    servers.displacement.evaluate(ocean.handle, &record);
    // Before any new-time there are no waves, and the point comes back bit for bit.
    EXPECT_EQ(std::memcmp(record.point, p, sizeof p), 0) << "no waves before the first new-time";

    EXPECT_EQ(servers.displacement.newTime(ocean.handle, 0, 1, 1 / 24.0), 0);
    servers.displacement.evaluate(ocean.handle, &record);
    // Only y moves, by the default frame-1 height worked out in
    // HeightsSlopesAndFlatsMatchWorkedValues.
    EXPECT_NEAR(record.point[1], 0.4 - 0.09907444359122569, 1e-5) << "worked from the formulas";
    EXPECT_EQ(record.point[0], 3.7);
    EXPECT_EQ(record.point[2], -2.2);
    // The 24 host-only bytes keep the fill.
    EXPECT_EQ(Bytes(record.hostOnly, record.hostOnly + 24), Bytes(24, 0xA5));
}

TEST_F(OceanTest, ACopyKeepsItsWavesWhenTheSourceGoes) {
    Servers servers;
    const Vector p(3.7, 0.4, -2.2);
    // The source is a shader instance, loaded through the displacement's text load.
    auto source = std::make_unique<Instance>(servers, true);
    source->loadText({"0.5 40 30 0.5 0 8 0.5 3 2", "1 1 0 0", "//sea", "0 1 0 0"}, {constant({2})});
    const double before = source->displaced(p, 7).y;
    const Instance copy(servers, false);
    EXPECT_EQ(servers.displacement.copy(source->handle, copy.handle), 0);
    // The source is destroyed before the copy evaluates, so the copy's waves are its own.
    source.reset();
    // The copy evaluates without a new-time of its own, with the waves and frame 7 it took over.
    EXPECT_EQ(copy.evaluated(p).y, before);
    EXPECT_NE(before, p.y);
    // The isShader byte of 1 is copied with the rest.
    EXPECT_EQ(copy.record().isShader, 1) << "the byte comes with the copy";
    EXPECT_EQ(copy.record().currentFrame, 7);
    EXPECT_TRUE(copy.record().animationEnvelope.hasEnvelope());
    EXPECT_EQ(copy.savedText().lines()[0], "0.5 40 30 0.5 0 8 0.5 3 2");
}

TEST_F(OceanTest, UnusableSettingsLeaveThePointsFinite) {
    Servers servers;
    const Vector p(3.7, 0.4, -2.2);
    const Instance reference(servers, false);
    // The default sea's height at frame 1, for the cases that must equal it.
    const double level = reference.displaced(p, 1).y;
    struct Case {
        const char* what;
        Lines block;
        bool asDefault;  // the sea is the default one all the same
    };
    const Case cases[] = {
        {"largest 0", withLine(defaultLines, 0, "1 50 100 0.75 0 0 0.25 4 1"), false},
        {"smallest 0", withLine(defaultLines, 0, "1 50 100 0.75 0 10 0 4 1"), false},
        {"largest below 0", withLine(defaultLines, 0, "1 50 100 0.75 0 -10 0.25 4 1"), false},
        {"loop frames 0, looping",
         {"1 0 100 0.75 0 10 0.25 4 1", "1 0 1 0", "//", "0 0 0 0"},
         false},
        {"flats of size 0", {"1 50 0 0.75 0 10 0.25 4 1", "0 1 1 0", "//", "0 0 0 0"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Instance ocean(servers, false);
        ocean.loadText(c.block);
        const double y = ocean.displaced(p, 1).y;
        EXPECT_TRUE(std::isfinite(y));
        // Flats on with size 0 gives a factor of 1, so that case must match the default sea
        // exactly.
        if (c.asDefault) {
            EXPECT_EQ(y, level);
        }
    }

    // A NaN steepness from the shader's words makes every wave unusable: the sea lies level.
    Bytes block = defaultBinaryBlock();
    const Bytes nan = word(0x7FC00000);
    // The NaN word replaces the ninth number word, at byte 32, which is the steepness.
    std::copy(nan.begin(), nan.end(), block.begin() + 8 * 4);
    const Instance shader(servers, true), displacement(servers, false);
    shader.loadBinary(block);
    EXPECT_TRUE(std::isnan(shader.record().steepness));
    // Copied into a displacement instance, the NaN leaves y exactly at p.y.
    servers.displacement.copy(shader.handle, displacement.handle);
    EXPECT_EQ(displacement.displaced(p, 1).y, p.y);
}

// ---- The shader on one sample -------------------------------------------------------------------

Vector normalOf(const ShadingSample& sample) {
    return {sample.worldNormal[0], sample.worldNormal[1], sample.worldNormal[2]};
}

TEST_F(OceanTest, TheShaderTiltsTheNormalByTheSlopes) {
    Module water("VelaWater");
    RayStubs rays;
    LoadedShader shader(water, oceanName);
    EXPECT_EQ(shader.flags(), shaderNormal);

    // No waves before the first new-time: the normal comes back normalised.
    ShadingSample still = makeSample({.worldNormal = {0, 2, 0}, .raySource = {0, 5, -5}});
    // Before any new-time the normal (0, 2, 0) is only normalised, and no field changes
    // unannounced.
    SampleRun run = shader.evaluate(still);
    EXPECT_THAT(run.unannounced, ElementsAre());
    EXPECT_THAT(run.changed, ElementsAre("world normal"));
    EXPECT_EQ(normalOf(still).y, 1);

    // A normal pointing up tilts in x alone: to (slope x, 1 + slope z, 0), normalised, with the
    // slopes worked from the formulas at the point.
    EXPECT_EQ(shader.newTime(1, 1 / 24.0), 0);
    const Vector p(3.7, 0.4, -2.2);
    ShadingSample up = makeSample({.worldPosition = p, .raySource = p + Vector(0, 10, -10)});
    run = shader.evaluate(up);
    EXPECT_THAT(run.unannounced, ElementsAre());
    // The normal tilts to (slope x, 1 + slope z, 0), normalised, with the slopes at frame 1.
    EXPECT_NEAR(normalOf(up).x, -0.014374963998711042, 1e-5);
    EXPECT_NEAR(normalOf(up).y, 0.9998966748669763, 1e-5);
    EXPECT_NEAR(normalOf(up).z, 0, 1e-12);

    // A normal a hair longer than 1 still tilts, where an arc sine out of range would give NaN.
    ShadingSample longer = makeSample({.worldPosition = p,
                                       .worldNormal = {0, 1.0000001, 0},
                                       .raySource = p + Vector(0, 10, -10)});
    // A normal of length 1.0000001 gives nearly the same tilt and a finite y.
    shader.evaluate(longer);
    EXPECT_NEAR(normalOf(longer).x, normalOf(up).x, 1e-6);
    EXPECT_TRUE(std::isfinite(normalOf(longer).y));

    // Seen from below, the tilted normal would face away: the sample keeps its own.
    ShadingSample below = makeSample(
        {.worldPosition = p, .worldNormal = {0, 2, 0}, .raySource = p + Vector(0, -10, 0)});
    // The ray comes from below, so the normal stays (0, 2, 0), not even normalised, and no field
    // is changed.
    run = shader.evaluate(below);
    EXPECT_THAT(run.changed, ElementsAre());
    EXPECT_EQ(normalOf(below).y, 2);
}

TEST_F(OceanTest, WithObjectCoordinatesTheShaderReadsTheObjectPosition) {
    Module water("VelaWater");
    RayStubs rays;
    LoadedShader world(water, oceanName), object(water, oceanName);
    Bytes block = defaultBinaryBlock();
    // Byte 47 is the low byte of the third choice word, coordinates, in most-significant-first
    // order; 0 there gives object coordinates.
    block[9 * 4 + 2 * 4 + 3] = 0;  // coordinates "Object"
    object.load(block);
    world.newTime(5, 5 / 24.0);
    object.newTime(5, 5 / 24.0);
    const Vector p(3.7, 0.4, -2.2), elsewhere(40, 0.4, 60);
    const Vector tilted(0.2, 0.95, 0.1);
    ShadingSample atWorld =
        makeSample({.worldPosition = p, .worldNormal = tilted, .raySource = p + Vector(0, 10, 0)});
    ShadingSample atObject = makeSample({.objectPosition = p,
                                         .worldPosition = elsewhere,
                                         .worldNormal = tilted,
                                         .raySource = elsewhere + Vector(0, 10, 0)});
    // Both shaders are at frame 5. The object shader reads p from objectPosition while its world
    // position lies elsewhere.
    world.evaluate(atWorld);
    object.evaluate(atObject);
    EXPECT_EQ(normalOf(atObject).x, normalOf(atWorld).x);
    EXPECT_EQ(normalOf(atObject).y, normalOf(atWorld).y);
    EXPECT_EQ(normalOf(atObject).z, normalOf(atWorld).z);
    // The normal did tilt, so the equalities above are not between two unchanged normals.
    EXPECT_NE(normalOf(atWorld).x, tilted.x);
}

// ---- The demo scenes ----------------------------------------------------------------------------
// A frame of an example scene, rendered small by a host of its own, its grid coarser.
FrameBuffers renderSmall(const std::string& name, int frame, RenderLog& log,
                         bool displaced = true) {
    StandInHost host;
    Scene scene = loadScene(std::string(VELA_EXAMPLES_DIR) + "/" + name);
    scene.width = 64;
    scene.height = 48;
    for (Item& item : scene.items) {
        item.object.divisions[0] = item.object.divisions[1] = 30;
        if (!displaced) item.object.displacement.clear();
    }
    Renderer renderer(scene, host);
    FrameBuffers buffers = renderer.renderFrame(frame);
    log = renderer.log();
    return buffers;
}

TEST(OceanDemo, TheSeaRendersAndItsLoopComesRound) {
    RenderLog log;
    const FrameBuffers sea = renderSmall("sea.json", 1, log);
    EXPECT_THAT(log.errors, ElementsAre());
    EXPECT_THAT(log.notes, ElementsAre());
    // The swell moves the near sea: its depth along a row low in the frame is no flat grid's.
    RenderLog flatLog;
    const FrameBuffers level = renderSmall("sea.json", 1, flatLog, false);
    int moved = 0;
    // Row 40 of 48 lies low in the frame. More than half of its 64 pixels must differ in depth by
    // over 0.05.
    for (int x = 0; x < 64; ++x) {
        const std::size_t i = sea.index(x, 40);
        if (std::abs(sea.depth[i] - level.depth[i]) > 0.05f) ++moved;
    }
    EXPECT_GT(moved, 32);

    RenderLog first, again;
    const FrameBuffers start = renderSmall("sea_loop.json", 1, first);
    // Frames 1 and 33 are 32 apart and render alike, while frame 17, halfway between, differs.
    EXPECT_EQ(renderSmall("sea_loop.json", 33, again).rgba, start.rgba)
        << "32 frames on, the sea is as it was";
    EXPECT_NE(renderSmall("sea_loop.json", 17, again).rgba, start.rgba);
}

}  // namespace
