// The preview swatch on the stand-in's panel services: a panel with the swatch's area and its
// setting controls, painted through the area's draw callback; every pixel call is read back from
// the services' drawing log.
#include "library/preview_swatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

#include "host/panels.h"
#include "host/picture.h"
#include "host/stand_in_host.h"

namespace {
using Pixel = std::array<int, 3>;

// What the shading callbacks saw and what they do; one paint at a time.
struct Shading {
    // Set from previewDrawing() on each shader call, to show that the flag is up while the swatch
    // paints.
    bool sawDrawing = false;
    // Counts shader calls across paints; SetUp resets it with the whole struct.
    int calls = 0;
    bool keepCentre = false;
    // The sample for the pixel at 37, 37, the centre of a 75-pixel swatch, since (75 - 1) / 2 =
    // 37.
    ShadingSample centre{};
    // When set, it runs on every sample after the centre is recorded, to change what the shader
    // leaves or to throw.
    std::function<void(ShadingSample*)> change;
} shading;

void shaderUnderTest(void* argument, ShadingSample* sample) {
    ++shading.calls;
    shading.sawDrawing = previewDrawing();
    // Fails unless the swatch passes back the address set in swatch.argument.
    EXPECT_EQ(argument, &shading);
    // The centre is copied before change runs, so it holds the values the swatch passed in.
    if (sample->pixelX == 37 && sample->pixelY == 37) shading.centre = *sample;
    if (shading.change) shading.change(sample);
}

// In place of the default lighting: the colour the shader left, unlit.
void unlit(void*, ShadingSample*) {}

class SwatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // shading is global, so each test starts from a cleared copy.
        shading = {};
        panel = funcs->create("Swatch Test v1.0", nullptr);
        ControlDesc bool_{};
        bool_.type = descBool;
        // A bool control goes in first, so the swatch's area becomes the control after it, index
        // 1.
        first = funcs->addControl(panel, boolControlKind, &bool_, "Checkers");
        swatch.init(shaderUnderTest, nullptr);
        // The shader's argument check expects this address.
        swatch.argument = &shading;
        // The area is 75 by 75 at position 0, 0, placed after first; paint draws through it.
        area = swatch.makeControl("Preview:", funcs, panel, first, 75, 0, 0);
        ASSERT_NE(area, nullptr);
    }

    HostControl* add(const char* kind, int type, const char* label) {
        ControlDesc desc{};
        // The type goes into the desc's range member, followed by 10, 0 and 100.
        desc.range = {type, 10, 0, 100};
        HostControl* control = funcs->addControl(panel, kind, &desc, label);
        // A control the host refuses is reported as a failure, not stopped on.
        EXPECT_NE(control, nullptr);
        return control;
    }
    // Sets a float value; the swatch scales it by 0.01, so 50 reads as 0.5.
    HostControl* percent(const char* label, double value) {
        HostControl* control = add(percentControlKind, descRange, label);
        ControlValue v{};
        v.floatValue = {valueFloat, 0, value};
        control->set(control, controlValue, &v);
        return control;
    }
    // Sets an int value; for glossiness and checkers the swatch reads only the low 16 bits, as the
    // settings test shows.
    HostControl* integer(const char* kind, int type, const char* label, int value) {
        HostControl* control = add(kind, type, label);
        ControlValue v{};
        v.intValue = {valueInt, value};
        control->set(control, controlValue, &v);
        return control;
    }
    // A bool control at 1 turns the checkerboard background on.
    void checkersOn() { swatch.checkers = integer(boolControlKind, descBool, "Checkers on", 1); }

    // One paint, as the host asks for it; the pixels it painted, by panel position.
    std::map<std::pair<int, int>, Pixel> paint() {
        // Cleared so that the drawing log holds only this paint.
        host.panels.clearLogs();
        // Calls the area's draw callback as the host would for a normal draw.
        area->draw(area, drawNormal);
        std::map<std::pair<int, int>, Pixel> painted;
        for (const DrawCall& call : host.panels.drawing()) {
            if (call.kind != DrawCall::pixel) continue;
            // Every pixel call is counted, including one at a position already painted, so a count
            // above the map's size shows pixels painted twice; the map keeps the last colour per
            // position.
            ++pixelCalls;
            painted[{call.x, call.y}] = {call.a, call.b, call.c};
        }
        return painted;
    }
    const PanelControl& areaRecord() { return *host.panels.find(area); }
    // The pixel at (dx, dy) from the swatch's centre.
    Pixel at(const std::map<std::pair<int, int>, Pixel>& painted, int dx, int dy) {
        // hot is the area's drawable rect; its corner plus 37 in each axis is the centre pixel.
        const PanelRect& hot = areaRecord().hot;
        return painted.at({hot.x + 37 + dx, hot.y + 37 + dy});
    }
    static Pixel grey(int level) { return {level, level, level}; }

    StandInHost host;
    PanelFuncs* funcs = PanelServices::table();
    PanelId panel = nullptr;
    HostControl* first = nullptr;
    HostControl* area = nullptr;
    PreviewSwatch swatch{};
    // A running total over all paints of a test, never reset by paint.
    int pixelCalls = 0;
};

TEST_F(SwatchTest, MakeControlAddsTheAreaItsCallbacksAndNoPosition) {
    const PanelControl& made = areaRecord();
    EXPECT_EQ(made.kindName, "AreaControl");
    EXPECT_EQ(made.label, "Preview:");
    EXPECT_EQ(made.desc.area.type, 19);
    EXPECT_EQ(made.desc.area.width, 75);
    EXPECT_EQ(made.desc.area.height, 75);
    EXPECT_EQ(made.index, 1) << "taken as the control after the previous one";
    EXPECT_EQ(made.userData, &swatch);
    EXPECT_EQ(made.drawCallback, &PreviewSwatch::draw);
    EXPECT_EQ(made.eventCallback, &PreviewSwatch::onEvent);
    // With position 0, 0 makeControl sets neither controlX nor controlY.
    for (const PanelCall& call : host.panels.calls()) {
        EXPECT_FALSE(call.call == "control set" && (call.tag == controlX || call.tag == controlY));
    }
    // A non-zero position is set: 120, 40 lands in the frame.
    HostControl* placed = swatch.makeControl("Placed:", funcs, panel, area, 75, 120, 40);
    EXPECT_EQ(host.panels.find(placed)->frame.x, 120);
    EXPECT_EQ(host.panels.find(placed)->frame.y, 40);
}

TEST_F(SwatchTest, ADefaultPaintShadesTheSphereAndPaintsEveryPixelOnce) {
    const auto painted = paint();
    // The call count and the map size both equal 75 × 75, which together prove that each pixel is
    // painted exactly once.
    EXPECT_EQ(pixelCalls, 75 * 75) << "one call per pixel of the area";
    EXPECT_EQ(painted.size(), 75u * 75u);
    const PanelRect& hot = areaRecord().hot;
    for (const auto& [position, colour] : painted) {
        EXPECT_TRUE(position.first >= hot.x && position.first < hot.x + 75 &&
                    position.second >= hot.y && position.second < hot.y + 75);
    }
    // 0.78431 x 0.577350269 + 0.8880738^64 + 0.78431 x 0.25, about 0.6494: 165.
    EXPECT_EQ(at(painted, 0, 0), grey(165));
    // Ten to the right: tilted 25 degrees, N = (0.4226, 0, -0.9063), N.L = 0.2793; with the
    // ambient 0.4151, 105.85.
    EXPECT_EQ(at(painted, 10, 0), grey(105));
    // Beyond the radius of (75 - 3) / 2 = 36 the background, black.
    EXPECT_EQ(at(painted, 37, 0), grey(0));
    EXPECT_NE(at(painted, -26, -26), grey(0)) << "a distance of 36.8 truncates to 36: inside";
    EXPECT_EQ(at(painted, -26, -27), grey(0)) << "37.5 does not";
    // Shader calls must equal the pixels whose truncated distance from the centre is at most 36,
    // so background pixels never reach the shader.
    EXPECT_EQ(shading.calls, static_cast<int>(std::count_if(
                                 painted.begin(), painted.end(),
                                 [&](const auto& p) {
                                     const int dx = p.first.first - hot.x - 37;
                                     const int dy = p.first.second - hot.y - 37;
                                     return static_cast<int>(std::sqrt(dx * dx + dy * dy)) <= 36;
                                 })))
        << "the shader runs for sphere pixels only";

    // The centre is not turned about Z: P = (0, 0, -s), the ray source 4 s behind it.
    const ShadingSample& centre = shading.centre;
    EXPECT_THAT(centre.worldPosition, ::testing::ElementsAre(0.0, 0.0, -1.0));
    EXPECT_THAT(centre.worldNormal, ::testing::ElementsAre(0.0, 0.0, -1.0));
    EXPECT_THAT(centre.raySource, ::testing::ElementsAre(0.0, 0.0, -4.0));
    EXPECT_EQ(centre.cosine, 1.0);
    EXPECT_EQ(centre.objectId, nullptr);
    // The inverse of the default exponent 64 used in the highlight above.
    EXPECT_EQ(centre.inverseSpecularExponent, 1.0 / 64);
    // The sample carries the preview's own light, backdrop, cast and shade functions.
    EXPECT_EQ(centre.illuminate, &previewIlluminate);
    EXPECT_EQ(centre.trace, &previewBackdrop);
    EXPECT_EQ(centre.cast, &previewCast);
    EXPECT_EQ(centre.shade, &previewShade);

    // To be looked at: the default sphere over the checkerboard, in the build tree.
    checkersOn();
    paint();
    writePng(VELA_TEST_OUTPUT_DIR "/preview_swatch.png", host.panels.find(panel)->picture);
}

TEST_F(SwatchTest, TheSettingsAreReadFromTheirControls) {
    // Each setting comes from a control of its own kind: the colour as three ints, the percents as
    // floats, glossiness and checkers as ints, the sample size as a float.
    HostControl* colour = add(miniRGBControlKind, descRGB, "Colour:");
    ControlValue rgb{};
    rgb.intTriple = {valueIntTriple, {100, 50, 255}};
    colour->set(colour, controlValue, &rgb);
    swatch.colour = colour;
    swatch.diffuse = percent("Diffuse:", 50);
    swatch.specular = percent("Specular:", 20);
    swatch.luminosity = percent("Luminosity:", 10);
    swatch.transparency = percent("Transparency:", 30);
    swatch.mirror = percent("Mirror:", 40);
    swatch.glossiness =
        integer(miniSliderControlKind, descRange, "Glossiness:", 65536 + 32);  // low bits: 32
    swatch.checkers = integer(boolControlKind, descBool, "Checkers:", 65536);  // low bits: off
    HostControl* size = add(floatControlKind, descFloat, "Sample size:");
    ControlValue two{};
    two.floatValue = {valueFloat, 0, 2.0};
    size->set(size, controlValue, &two);
    swatch.sampleSize = size;

    const auto painted = paint();
    const ShadingSample& c = shading.centre;
    // Colour components are scaled by 0.003921569, so 255 gives about 1.
    EXPECT_EQ(c.color[0], static_cast<float>(100) * 0.003921569f);
    EXPECT_EQ(c.color[1], static_cast<float>(50) * 0.003921569f);
    EXPECT_EQ(c.color[2], static_cast<float>(255) * 0.003921569f);
    EXPECT_EQ(c.diffuse, 50.0f * 0.01f);
    EXPECT_EQ(c.specular, 20.0f * 0.01f);
    EXPECT_EQ(c.luminosity, 10.0f * 0.01f);
    EXPECT_EQ(c.transparency, 30.0f * 0.01f);
    EXPECT_EQ(c.mirror, 40.0f * 0.01f);
    EXPECT_EQ(c.refractiveIndex, 1.0) << "no control: the default";
    // Glossiness 32 from the low bits gives 1/32.
    EXPECT_EQ(c.inverseSpecularExponent, 1.0 / 32);
    // The sample size of 2 puts the centre at z = -2, as P = (0, 0, -s).
    EXPECT_THAT(c.worldPosition, ::testing::ElementsAre(0.0, 0.0, -2.0));
    EXPECT_EQ(at(painted, 37, 0), grey(0)) << "checkers off by the low 16 bits";
}

TEST_F(SwatchTest, CheckersShowBehindTransparencyAndTheOuterRingHalvesIt) {
    checkersOn();
    for (const int transparency : {100, 50}) {
        SCOPED_TRACE(transparency);
        // A new control each round replaces the one before.
        swatch.transparency = percent("Transparency:", transparency);
        // The shader leaves a pure red surface that no lighting changes.
        swatch.shading2 = unlit;
        shading.change = [](ShadingSample* s) {
            s->color[0] = 1;
            s->color[1] = s->color[2] = 0;
        };
        const auto painted = paint();
        for (const auto& [position, colour] : painted) {
            const auto [x, y] = position;
            // 5-pixel squares by panel position: 100 where x / 5 + y / 5 is odd, 200 where it is
            // even.
            const int checker = (x / 5 + y / 5) % 2 != 0 ? 100 : 200;
            const PanelRect& hot = areaRecord().hot;
            const int dx = x - hot.x - 37, dy = y - hot.y - 37;
            const int dist = static_cast<int>(std::sqrt(dx * dx + dy * dy));
            Pixel expected = grey(checker);
            // At 100 per cent every pixel, sphere included, is the plain checker. At 50 a centre
            // pixel over a 200 square gives red 200 × 0.5 + 127.5 = 227.5, truncated to 227, and
            // 100 in green and blue; on the ring at 36, t = 0.25 gives red 150 + 63.75 = 213.
            if (transparency == 50 && dist <= 36) {
                // t = 0.5, halved to 0.25 on the outermost ring: c (1 - t) + 255 t in red.
                const float t = dist == 36 ? 0.25f : 0.5f;
                const float keep = 1.0f - t;
                expected = {static_cast<int>(static_cast<float>(checker * keep + 255.0 * t)),
                            static_cast<int>(static_cast<float>(checker * keep)),
                            static_cast<int>(static_cast<float>(checker * keep))};
            }
            // ASSERT stops at the first wrong pixel rather than reporting thousands.
            ASSERT_EQ(colour, expected) << x << ", " << y;
        }
    }
}

TEST_F(SwatchTest, AMirrorAddsTheBackdropInTheDirectionOfTheNormal) {
    swatch.mirror = percent("Reflectivity:", 100);
    swatch.shading2 = unlit;
    // A black surface with the normal turned straight up leaves the reflected backdrop as the only
    // colour.
    shading.change = [](ShadingSample* s) {
        s->color[0] = s->color[1] = s->color[2] = 0;
        s->worldNormal[0] = s->worldNormal[2] = 0;
        s->worldNormal[1] = 1;  // straight up: the sky's zenith colour
    };
    // {0, 40, 80}, the colour previewBackdrop gives for y = 1 in the backdrop test.
    EXPECT_EQ(at(paint(), 0, 0), (Pixel{0, 40, 80}));
}

TEST_F(SwatchTest, PreviewDrawingIsRaisedOnlyWhileItPaintsEvenWhenTheShaderThrows) {
    EXPECT_FALSE(previewDrawing());
    paint();
    EXPECT_TRUE(shading.sawDrawing);
    EXPECT_FALSE(previewDrawing());

    // The shader calls of one full paint, kept for comparison with the failing paint.
    const int callsOfOnePaint = shading.calls;
    shading.change = [](ShadingSample*) { throw std::runtime_error("a shader that fails"); };
    EXPECT_NO_THROW(paint());
    EXPECT_FALSE(previewDrawing()) << "a later render would take the preview path";
    EXPECT_EQ(shading.calls, callsOfOnePaint + 1) << "the paint stops at the throw";
    // pixelCalls spans both paints, so a total below two full paints shows that the second one
    // stopped early.
    EXPECT_LT(pixelCalls, 2 * 75 * 75);
}

TEST_F(SwatchTest, AClickCallsItsCallbackThenRepaintsTheArea) {
    // Static because these callbacks are captureless lambdas turned into function pointers, which
    // cannot capture it.
    static std::vector<std::string> order;
    order.clear();
    swatch.preDraw = [](HostControl*, void* argument, int mode) {
        order.push_back("pre-draw " + std::to_string(mode));
        EXPECT_TRUE(previewDrawing());
        EXPECT_EQ(argument, &shading);
    };
    swatch.preview = [](PreviewSwatch*, void*, double time, HostControl*) {
        order.push_back("preview " + std::to_string(time));
    };
    swatch.click = [](HostControl*, void*) { order.push_back("click"); };
    host.panels.clearLogs();
    // Sends the area's event as the host would on a click.
    PreviewSwatch::onEvent(area, &swatch);
    // The click callback runs first, then preDraw with mode 1 while previewDrawing is up and
    // argument is &shading, then preview at time 0.
    EXPECT_THAT(order, ::testing::ElementsAre("click", "pre-draw 1", "preview 0.000000"));
    EXPECT_THAT(areaRecord().draws, ::testing::ElementsAre(drawNormal)) << "the click repaints";
    // The repaint draws all 75 × 75 pixels.
    EXPECT_EQ(host.panels.drawing().size(), 75u * 75u);
}

TEST_F(SwatchTest, ASwatchTooSmallForASpherePaintsOnlyItsBackground) {
    checkersOn();
    ControlValue four{};
    four.intValue = {valueInt, 4};
    // Shrinks the hot rect to 4 by 4, which gives 16 pixels.
    area->set(area, controlHotWidth, &four);
    area->set(area, controlHotHeight, &four);
    const auto painted = paint();
    EXPECT_EQ(pixelCalls, 16);
    EXPECT_EQ(shading.calls, 0) << "a radius of (4 - 3) / 2 = 0 divides nothing";
    for (const auto& [position, colour] : painted) {
        // Every pixel is the plain checker.
        EXPECT_EQ(colour, grey((position.first / 5 + position.second / 5) % 2 != 0 ? 100 : 200));
    }
}

TEST_F(SwatchTest, AGlossinessOfZeroGivesAFlatHighlight) {
    swatch.glossiness = integer(miniSliderControlKind, descRange, "Glossiness:", 0);
    const auto painted = paint();
    // Glossiness 0 makes the inverse exponent infinite.
    EXPECT_TRUE(std::isinf(shading.centre.inverseSpecularExponent));
    EXPECT_EQ(at(painted, 0, 0), grey(255)) << "0.45 + a highlight of 1 + 0.20, clamped";
}

// ---- The stand-alone sample's functions --------------------------------------------------------

TEST(PreviewFunctions, TheBackdropIsSkyAboveAndGroundBelow) {
    struct Case {
        double y;
        double expected[3];  // times 255
    };
    // Expected colours are scaled by 255 and worked from y alone: 0.5 is the mean of the y = 1
    // colour and 120, 180, 240, and -0.5 the mean of the y = -1 colour and the y = 0 one.
    const Case cases[] = {
        {1, {0, 40, 80}},
        {0, {50, 40, 30}},  // horizontal: the ground's
        {0.5, {0.5 * 0 + 0.5 * 120, 0.5 * 40 + 0.5 * 180, 0.5 * 80 + 0.5 * 240}},
        {-0.5, {0.5 * 100 + 0.5 * 50, 0.5 * 80 + 0.5 * 40, 0.5 * 60 + 0.5 * 30}},
        {-1, {100, 80, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        const double direction[3] = {0.3, c.y, 0.2};
        // Filled with -1 so that a channel the function leaves unwritten fails.
        double colour[3] = {-1, -1, -1};
        // previewBackdrop returns -1.0 for each of these directions.
        EXPECT_EQ(previewBackdrop(nullptr, direction, colour), -1.0);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(colour[i] * 255, c.expected[i], 1e-9);
    }
}

TEST(PreviewFunctions, TheLightIsFixedAndNothingIsEverHit) {
    double direction[3], colour[3];
    const double point[3] = {1, 2, 3};
    EXPECT_EQ(previewIlluminate(nullptr, point, direction, colour), 1);
    // A fixed unit direction, (1, -1, 1) scaled by 1/√3, and white light for the point given; the
    // call returns 1.
    EXPECT_THAT(direction, ::testing::ElementsAre(0.577350269, -0.577350269, 0.577350269));
    EXPECT_THAT(colour, ::testing::ElementsAre(1, 1, 1));
    // previewCast and previewShade both return -1.0, so nothing is hit.
    EXPECT_EQ(previewCast(point, direction), -1.0);
    ShadingSample untouched{};
    EXPECT_EQ(previewShade(point, direction, &untouched), -1.0);
}

}  // namespace
