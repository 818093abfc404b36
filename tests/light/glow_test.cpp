// VelaLight_Glow through the loaded module: the glow of a sample on the sample fixture, with and
// without its image texture; the binary block in both stream modes; the images and globals an
// instance holds; and the demo.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/loader.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "tests/binary_block.h"
#include "tests/host/shader_sample.h"
#include "tests/image_files.h"
#include "tests/light/glow_block.h"
#include "tests/light/swatch_paint.h"
#include "tests/render_example.h"

namespace {
using Bytes = std::vector<unsigned char>;

constexpr char server[] = "VelaLight_Glow";

using Glow = GlowSettings;
Bytes block(Glow g, const std::string& comment = "", const Bytes& texture = textureBlock()) {
    g.comment = comment;
    g.texture = texture;
    return glowBlock(g);
}

// The same stream handed over in text mode: the host's words as they are, the mode word 1.
void loadInTextMode(LoadedShader& shader, const Bytes& bytes) {
    BinaryLoadStream in(bytes);
    LoadStream text = *in.record();
    text.mode = streamText;
    shader.callbacks().load(shader.instance(), &text);
}

struct GlowTest : ::testing::Test {
    void TearDown() override {
        EXPECT_TRUE(host.envelopes.alive().empty());
        EXPECT_TRUE(host.globals.unreleased().empty());
        EXPECT_TRUE(host.globals.errors().empty());
        EXPECT_TRUE(host.images.leftLoaded().empty());
    }

    StandInHost host;
    Module module{"VelaLight"};
};

// ---- The glow
// -------------------------------------------------------------------------------------

TEST_F(GlowTest, AddsItsBrightnessAndColourMixedOrPaintedOver) {
    struct Case {
        const char* what;
        Glow glow;
        Vector colour;
        double luminosity;
        Vector expectedColour;
        double expectedLuminosity;
    };
    // 128 x the float nearest 1/255, times the surface's 0.4, times the brightness 0.8.
    const double green = 128 * double(0.003921569f) * 0.4 * double(0.8f);
    const Case cases[] = {
        {"the defaults on grey", {}, {0.5, 0.5, 0.5}, 0, {0.5, 0.5, 0.5}, 0.5},
        {"red at brightness 1, mixed with underlying",
         {.brightness = 1, .red = 255},
         {0.5, 0.5, 0.5},
         0,
         {1.0, 0.5, 0.5},
         1},
        {"red at brightness 1, painted over",
         {.brightness = 1, .red = 255, .mix = 1},
         {0.5, 0.5, 0.5},
         0,
         {1.5, 0.5, 0.5},
         1},
        {"orange at 0.8 over a coloured surface that glows a little",
         {.brightness = 0.8f, .red = 255, .green = 128},
         {0.2, 0.4, 0.6},
         0.3,
         {0.2 + 255 * double(0.003921569f) * 0.2 * double(0.8f), 0.4 + green, 0.6},
         0.3 + double(0.8f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedShader shader(module, server);
        shader.load(block(c.glow));
        shader.newTime(1, 0.0);
        RayStubs rays;
        ShadingSample s = makeSample({.colour = c.colour, .luminosity = c.luminosity});
        EXPECT_TRUE(shader.evaluate(s).unannounced.empty());
        EXPECT_NEAR(s.color[0], c.expectedColour.x, 1e-7);
        EXPECT_NEAR(s.color[1], c.expectedColour.y, 1e-7);
        EXPECT_NEAR(s.color[2], c.expectedColour.z, 1e-7);
        EXPECT_NEAR(s.luminosity, c.expectedLuminosity, 1e-7);
        EXPECT_TRUE(rays.calls.empty());
    }
}

TEST_F(GlowTest, ATextureScalesTheBrightnessByItsAverageAndOpacityBelowZeroToo) {
    // Every pixel (255, 128, 0): an average of 383 / 3 bytes.
    std::vector<unsigned char> orange;
    for (int i = 0; i < 4; ++i) orange.insert(orange.end(), {255, 128, 0});
    const ImageFile texture("orange.png", 2, 2, orange);
    const double average = 383 * double(0.003921569f) / 3;
    struct Case {
        const char* what;
        float falloff;  // per unit along x; the sample lies 2 units out
        double opacity;
    };
    for (const Case& c : {Case{"falloff to 0.8", 0.1f, 0.8}, Case{"falloff below 0", 1, -1}}) {
        SCOPED_TRACE(c.what);
        LoadedShader shader(module, server);
        shader.load(block({.brightness = 1, .red = 255, .green = 255, .blue = 255, .mix = 1}, "",
                          textureBlock(texture.path, c.falloff)));
        shader.init();
        shader.newTime(1, 0.0);
        RayStubs rays;
        ShadingSample s =
            makeSample({.worldPosition = {2, 0, 0}, .colour = {0.5, 0.5, 0.5}, .luminosity = 0.5});
        shader.evaluate(s);
        const double b = average * c.opacity;
        EXPECT_NEAR(s.luminosity, 0.5 + b, 1e-6);
        for (double channel : s.color) EXPECT_NEAR(channel, 0.5 + b, 1e-6);
        shader.cleanup();
    }
}

TEST_F(GlowTest, AColourEnvelopeIsTakenToUnitScaleInDouble) {
    LoadedShader shader(module, server);
    Bytes withEnvelope = block({.brightness = 1, .mix = 1});
    withEnvelope[23] = 1;  // the colour envelope's flag
    host.envelopes.supplyOnLoad({{{{0, 255}}, {{0, 77}}, {{0, 0}}}});
    shader.load(withEnvelope);
    shader.newTime(1, 0.0);
    RayStubs rays;
    ShadingSample s = makeSample({.colour = {0, 0, 0}});
    shader.evaluate(s);
    EXPECT_DOUBLE_EQ(s.color[0], 1.0);
    EXPECT_DOUBLE_EQ(s.color[1], double(static_cast<float>(77 / 255.0)));
    EXPECT_DOUBLE_EQ(s.color[2], 0.0);
}

// A white glow at brightness 1 painted over lifts every sphere pixel of a swatch to white, the
// outermost ring half over the black background. Its black texture, sampled, would take the glow
// away; timed, it would ask for the scene's frame size.
TEST_F(GlowTest, ASwatchShowsTheGlowWithoutItsTextureAndLeavesTheTexturesTimeAlone) {
    const ImageFile black("black.png", 2, 2, std::vector<unsigned char>(4 * 3, 0));
    const Module swatches("swatch_module");
    LoadedShader shader(swatches, server);
    shader.load(block({.brightness = 1, .red = 255, .green = 255, .blue = 255, .mix = 1}, "",
                      textureBlock(black.path)));
    shader.init();
    shader.newTime(1, 0.0);
    {
        RayStubs rays;
        ShadingSample s = makeSample({.colour = {0.5, 0.5, 0.5}});
        shader.evaluate(s);
        EXPECT_EQ(s.luminosity, 0.0) << "in a render the black texture takes the glow away";
    }
    host.globals.clearLog();
    const SwatchPaint swatch(host, swatches, server, shader.instance());
    for (auto [dx, dy] : {std::pair{0, 0}, std::pair{-20, 10}, std::pair{30, -15}}) {
        EXPECT_EQ(swatch.at(dx, dy), (SwatchPixel{255, 255, 255})) << dx << ", " << dy;
    }
    EXPECT_EQ(swatch.at(36, 0), (SwatchPixel{127, 127, 127}));
    EXPECT_EQ(swatch.at(37, 0), (SwatchPixel{0, 0, 0}));
    for (const GlobalRegistry::Lookup& lookup : host.globals.lookups()) {
        EXPECT_NE(lookup.name, sceneInfoGlobal) << "the texture was timed during the paint";
    }
    shader.cleanup();
}

// ---- The block
// ------------------------------------------------------------------------------------

TEST_F(GlowTest, TheDefaultBlockIsItsWordsTheCommentAndTheTexturesBlock) {
    LoadedShader shader(module, server);
    const Bytes expected = BlockWriter()
                               .word(0x3F000000)  // brightness 0.5
                               .word(0)
                               .word(0)
                               .word(0)
                               .word(0)
                               .word(0)
                               .word(0)
                               .comment("", 256)
                               .append(textureBlock())
                               .bytes();
    EXPECT_EQ(shader.save(), expected);

    // A text-mode stream gets the same writes up to the comment, and no texture.
    BinarySaveStream binary;
    shader.callbacks().save(shader.instance(), binary.record());
    TextSaveStream text;
    shader.callbacks().save(shader.instance(), text.record());
    ASSERT_EQ(text.writes().size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(text.writes()[i].count, binary.writes()[i].count) << i;
        EXPECT_EQ(text.writes()[i].bytes, binary.writes()[i].bytes) << i;
    }
}

TEST_F(GlowTest, BlocksReadBackInBothModes) {
    const Bytes settings =
        block({.brightness = 0.25f, .red = 0x1FF, .green = 7, .blue = 9, .mix = 0x100}, "a note",
              textureBlock("glow.png"));
    LoadedShader shader(module, server);
    shader.load(settings);
    const Bytes saved = shader.save();
    // Colour words keep their low 8 bits, and any mix but 0 is "Paint over".
    EXPECT_EQ(saved[7], 0xFF);
    EXPECT_EQ(saved[6], 0);
    EXPECT_EQ(saved[19], 1);
    LoadedShader copy(module, server);
    copy.load(saved);
    EXPECT_EQ(copy.save(), saved);

    // In text mode the texture's block is neither read nor written.
    LoadedShader text(module, server);
    loadInTextMode(text, Bytes(saved.begin(), saved.begin() + 28 + 256));
    const Bytes textSaved = text.save();
    EXPECT_EQ(Bytes(textSaved.begin(), textSaved.begin() + 28 + 256),
              Bytes(saved.begin(), saved.begin() + 28 + 256));
    EXPECT_EQ(Bytes(textSaved.begin() + 28 + 256, textSaved.end()), textureBlock());
}

TEST_F(GlowTest, AClearFlagRemovesAnEnvelopeAndADamagedTextureKeepsTheRest) {
    LoadedShader shader(module, server);
    Bytes withEnvelope = block({});
    withEnvelope[23] = 1;
    host.envelopes.supplyOnLoad({{{{0, 255}}, {{0, 0}}, {{0, 0}}}});
    shader.load(withEnvelope);
    EXPECT_EQ(host.envelopes.alive().size(), 1u);
    shader.load(block({}));
    EXPECT_TRUE(host.envelopes.alive().empty());

    // A name length no block can hold: the words and comment before it are loaded.
    Bytes damaged = block({.brightness = 2, .red = 3}, "before the damage", {});
    const Bytes texture = textureBlock("glow.png");
    damaged.insert(damaged.end(), texture.begin(), texture.begin() + 23 * 4);
    const Bytes badLength = BlockWriter().word(-5).bytes();
    damaged.insert(damaged.end(), badLength.begin(), badLength.end());
    shader.load(damaged);
    const Bytes saved = shader.save();
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 28 + 256),
              Bytes(damaged.begin(), damaged.begin() + 28 + 256));

    // A block cut inside the colour words keeps the rest.
    shader.load(Bytes{0x3F, 0x80, 0, 0, 0, 0, 0, 9, 0, 0});
    const Bytes cut = shader.save();
    EXPECT_EQ(Bytes(cut.begin(), cut.begin() + 8), (Bytes{0x3F, 0x80, 0, 0, 0, 0, 0, 9}));
    EXPECT_EQ(Bytes(cut.begin() + 8, cut.end()), Bytes(saved.begin() + 8, saved.end()));
}

// ---- Images and globals
// -------------------------------------------------------------------------------

TEST_F(GlowTest, ACopyOfALoadedTextureLoadsItsOwnAndEverythingIsGivenBack) {
    std::vector<unsigned char> grey(4 * 3, 128);
    const ImageFile image("glow.png", 2, 2, grey);
    host.globals.clearLog();
    {
        LoadedShader shader(module, server);
        LoadedShader copy(module, server);
        shader.load(block({}, "", textureBlock(image.path)));
        shader.init();
        EXPECT_EQ(host.images.count(), 1u);
        shader.callbacks().copy(shader.instance(), copy.instance());
        EXPECT_EQ(host.images.count(), 2u) << "the copy loads its own";
        shader.cleanup();
        copy.cleanup();
        EXPECT_EQ(host.images.count(), 0u);
    }
    for (const char* global : {imageListGlobal, envelopeHandlerGlobal}) {
        EXPECT_EQ(host.globals.acquires(global), 2 * (global == imageListGlobal ? 1 : 2)) << global;
        EXPECT_EQ(host.globals.releases(global), host.globals.acquires(global)) << global;
    }
    // Without either global there is no instance, and nothing stays acquired.
    for (const char* missing : {imageListGlobal, envelopeHandlerGlobal}) {
        SCOPED_TRACE(missing);
        host.globals.setAbsent(missing);
        HandlerTable table{};
        module.activate(shaderHandlerClass, server, 2, StandInHost::globalFunc(), &table);
        EXPECT_EQ(table.shader.create(), nullptr);
        host.globals.setAbsent(missing, false);
    }
}

TEST_F(GlowTest, AnswersItsFlagsAndNameAtVersionTwoOnly) {
    LoadedShader shader(module, server);
    EXPECT_EQ(shader.flags(), 6);
    EXPECT_STREQ(shader.callbacks().description(shader.instance()), "VelaLight Glow");
    HandlerTable table{};
    EXPECT_EQ(module.activate(shaderHandlerClass, server, 3, StandInHost::globalFunc(), &table),
              activateRefused);
}

// ---- The demo
// -------------------------------------------------------------------------------------

TEST_F(GlowTest, TheDemoBallsPulseWithTheirEnvelopeAndOneFollowsItsTexture) {
    RenderLog dimLog, brightLog;
    const FrameBuffers dim = renderExample("glow.json", dimLog, 1);
    const FrameBuffers bright = renderExample("glow.json", brightLog, 3);
    EXPECT_TRUE(brightLog.errors.empty());
    // The mixed and the painted ball at their centres, the textured one on a bright stripe.
    for (auto [x, y] : {std::pair{190, 145}, std::pair{320, 145}, std::pair{440, 115}}) {
        EXPECT_GT(bright.pixel(x, y)[2], dim.pixel(x, y)[2] + 50) << x;
    }
    // The texture's dark band across the middle of its ball hardly glows.
    EXPECT_GT(bright.pixel(440, 115)[0], 3 * bright.pixel(440, 150)[0]);
}

}  // namespace
