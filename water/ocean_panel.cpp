// VelaWater_Ocean's panel, behind its displacement's interface and its shader's: the wave sizes,
// the waves' position, their animation and the flats, each section under its heading with its
// envelope, and the user comment. The shader's panel adds a preview sphere shaded with the
// settings as they stand, before any OK, beside settings of the preview's own that the module
// keeps while it stays loaded.
#include <cmath>
#include <cstdint>

#include "library/boundary.h"
#include "library/color.h"
#include "library/effect_panel.h"
#include "library/module_frame.h"
#include "library/panel_helpers.h"
#include "library/preview_swatch.h"
#include "water/ocean.h"
#include "water/water.h"

namespace {

constexpr int firstColumn = 110;
constexpr int secondColumn = 320;
constexpr int raised = -8;
constexpr int directionButtonX = 385;
constexpr int speedButtonX = 175;
constexpr int headingCharacters = 15;
constexpr int commentCharacters = 50;
// The host's slider and percent fields take a width; the other range panels' too.
constexpr int rangeWidth = 25;
// The preview's mirror: never shown, never read back.
constexpr int previewReflectivity = 25;
// The preview runs the sea at this many frames per second of its time.
constexpr double previewFramesPerSecond = 30;

const char* coordinateChoices[] = {"Object", "World", nullptr};
const char* directionChoices[] = {"Directionless", "Directed", nullptr};

// Shared by every Ocean shader panel of the module while it stays loaded; never saved, and
// changed only by OK.
Color previewColour(0, 65, 125, byteScale);
std::int16_t previewGlossiness = 64;
float previewSampleSize = 1.0f;
std::uint8_t previewCheckers = 0;

ControlDesc rangeDesc(int minimum, int maximum) {
    ControlDesc desc{};
    desc.range = {descRange, rangeWidth, minimum, maximum};
    return desc;
}

void setEvent(HostControl* control, ControlEventFunc* event) {
    if (control != nullptr)
        setControlInt(control, controlEventCallback, reinterpret_cast<std::intptr_t>(event));
}

void draw(HostControl* control, int mode) {
    if (control != nullptr) control->draw(control, mode);
}

// ---- Events: each takes the controls after its own -------------------------------------------

// "Angle:" and its "E" live only while the waves are directed; the angle stays ghosted under
// its envelope.
void onDirectionChanged(HostControl* direction, void* /*data*/) noexcept {
    guarded([&] {
        HostControl* after[2] = {};
        if (controlsAfter(direction, after, 2) < 2) return;
        if (intValue(direction, 0) == 0) {
            draw(after[0], drawGhosted);
            draw(after[1], drawGhosted);
            return;
        }
        if (intValue(after[1], 0) == 0) draw(after[0], drawNormal);
        draw(after[1], drawNormal);
    });
}

void onLoopToggled(HostControl* loop, void* /*data*/) noexcept {
    guarded([&] {
        HostControl* frames = nullptr;
        if (controlsAfter(loop, &frames, 1) == 1)
            draw(frames, intValue(loop, 0) == 0 ? drawGhosted : drawNormal);
    });
}

// A loop of no frames, as the frame counter's 16 bits see it, is a loop of one.
void onFramesChanged(HostControl* frames, void* /*data*/) noexcept {
    guarded([&] {
        if ((intValue(frames, 1) & 0xFFFF) == 0) setIntValue(frames, 1);
    });
}

// The flats "Envelope", "Size:" and "Variation:" live only while flats are active; the two fields
// stay ghosted under their envelope.
void onFlatsToggled(HostControl* active, void* /*data*/) noexcept {
    guarded([&] {
        HostControl* after[3] = {};
        if (controlsAfter(active, after, 3) < 3) return;
        if (intValue(active, 0) == 0) {
            for (HostControl* control : after) draw(control, drawGhosted);
            return;
        }
        draw(after[0], drawNormal);
        if (intValue(after[0], 0) == 0) {
            draw(after[1], drawNormal);
            draw(after[2], drawNormal);
        }
    });
}

// ---- Building ----------------------------------------------------------------------------------

HostControl* addHeading(EffectPanel& panel, const char* heading) {
    HostControl* control = panel.add(infoControlKind, textDesc(headingCharacters), "");
    setTextValue(control, String(heading));
    setControlDraw(control, drawDividerAbove, nullptr);
    return control;
}

HostControl* addFloat(EffectPanel& panel, const char* label, float value) {
    HostControl* field = panel.add(floatControlKind, plainDesc(descFloat), label);
    setFloatValue(field, value);
    return field;
}

HostControl* addToggle(EffectPanel& panel, const char* label, int value) {
    HostControl* toggle = panel.add(boolControlKind, plainDesc(descBool), label);
    setIntValue(toggle, value);
    return toggle;
}

HostControl* addChoice(EffectPanel& panel, const char* label, const char** items, int value) {
    HostControl* choice = panel.add(choiceControlKind, choiceDesc(items, 0), label);
    setIntValue(choice, value);
    return choice;
}

// The four working envelopes of one run, with what the host's editor shows of each.
struct OceanEnvelopes {
    OceanEnvelopes(const OceanEffect& ocean, PanelFuncs* panels)
        : size(ocean.sizeEnvelope, {panels,
                                    "Wave Size Envelope",
                                    {{"Largest", 0, 100},
                                     {"Smallest", 0, 1},
                                     {"Number Between", 0, 100},
                                     {"Steepness", 0, 1},
                                     {nullptr, 0, 0}}}),
          direction(ocean.directionEnvelope,
                    {panels, "Wave Direction Envelope", {{"Degrees", 0, 360}, {nullptr, 0, 0}}}),
          animation(ocean.animationEnvelope,
                    {panels, "Wave Animation Envelope", {{"Wave Speed", 0, 10}, {nullptr, 0, 0}}}),
          flats(ocean.flatsEnvelope, {panels,
                                      "Wave Flats Envelope",
                                      {{"Size", 0, 100}, {"Variation", 0, 1}, {nullptr, 0, 0}}}) {}

    void ghostControls() const {
        for (const PanelEnvelope* envelope : {&size, &direction, &animation, &flats})
            envelope->ghostControls();
    }

    PanelEnvelope size, direction, animation, flats;
};

// The controls whose mode depends on a setting as the panel opens.
struct Conditional {
    HostControl* angle = nullptr;
    HostControl* angleButton = nullptr;
    HostControl* frames = nullptr;
    HostControl* flatsButton = nullptr;
    HostControl* flatsSize = nullptr;
    HostControl* flatsVariation = nullptr;
};

void addWaveSize(EffectPanel& panel, const OceanEffect& ocean, PanelEnvelope& size) {
    addHeading(panel, "Wave Size");
    offsetControl(panel.addEnvelopeButton(size, "Envelope", firstColumn, 0), 0, raised);
    HostControl* largest = addFloat(panel, "Largest:", ocean.largest);
    offsetControl(largest, 0, raised);
    size.ghosts(largest);
    alignControl(largest, firstColumn, 0);
    HostControl* smallest = addFloat(panel, "Smallest:", ocean.smallest);
    size.ghosts(smallest);
    alignControl(smallest, secondColumn, rowOf(largest));
    HostControl* between = panel.add(miniSliderControlKind, rangeDesc(1, 100), "Number Between:");
    setIntValue(between, ocean.numberBetween);
    offsetControl(between, 0, raised);
    size.ghosts(between);
    alignControl(between, firstColumn, 0);
    HostControl* steepness = addFloat(panel, "Steepness:", ocean.steepness);
    size.ghosts(steepness);
    alignControl(steepness, secondColumn, rowOf(between));
}

void addWavePosition(EffectPanel& panel, const OceanEffect& ocean, PanelEnvelope& direction,
                     Conditional& conditional) {
    addHeading(panel, "Wave Position");
    HostControl* coordinates =
        addChoice(panel, "Coordinates:", coordinateChoices, ocean.coordinates);
    offsetControl(coordinates, 0, raised);
    alignControl(coordinates, firstColumn, 0);
    HostControl* directed = addChoice(panel, "Direction:", directionChoices, ocean.direction);
    offsetControl(directed, 0, raised);
    alignControl(directed, firstColumn, 0);
    setEvent(directed, onDirectionChanged);
    conditional.angle = addFloat(panel, "Angle:", ocean.angle);
    direction.ghosts(conditional.angle);
    alignControl(conditional.angle, secondColumn, rowOf(directed));
    conditional.angleButton =
        panel.addEnvelopeButton(direction, "E", directionButtonX, rowOf(directed));
}

void addWaveAnimation(EffectPanel& panel, const OceanEffect& ocean, PanelEnvelope& animation,
                      Conditional& conditional) {
    addHeading(panel, "Wave Animation");
    HostControl* speed = addFloat(panel, "Wave Speed:", ocean.waveSpeed);
    offsetControl(speed, 0, raised);
    animation.ghosts(speed);
    alignControl(speed, firstColumn, 0);
    panel.addEnvelopeButton(animation, "E", speedButtonX, rowOf(speed));
    HostControl* loop = addToggle(panel, "Loop Animation", ocean.loopAnimation);
    offsetControl(loop, 0, raised);
    setEvent(loop, onLoopToggled);
    moveControlTo(loop, firstColumn, 0);
    conditional.frames = panel.add(numControlKind, plainDesc(descPlain), "Frames:");
    setIntValue(conditional.frames, ocean.loopFrames);
    setEvent(conditional.frames, onFramesChanged);
    alignControl(conditional.frames, secondColumn, rowOf(loop));
}

void addFlats(EffectPanel& panel, const OceanEffect& ocean, PanelEnvelope& flats,
              Conditional& conditional) {
    addHeading(panel, "Flats");
    HostControl* active = addToggle(panel, "Active", ocean.flatsActive);
    offsetControl(active, 0, raised);
    moveControlTo(active, firstColumn, 0);
    setEvent(active, onFlatsToggled);
    conditional.flatsButton =
        panel.addEnvelopeButton(flats, "Envelope", secondColumn, rowOf(active));
    conditional.flatsSize = addFloat(panel, "Size:", ocean.flatsSize);
    offsetControl(conditional.flatsSize, 0, raised);
    flats.ghosts(conditional.flatsSize);
    alignControl(conditional.flatsSize, firstColumn, 0);
    conditional.flatsVariation = addFloat(panel, "Variation:", ocean.flatsVariation);
    flats.ghosts(conditional.flatsVariation);
    alignControl(conditional.flatsVariation, secondColumn, rowOf(conditional.flatsSize));
}

// The swatch's area and the settings it paints with, beside it; each kept setting as the module
// holds it.
void addPreview(EffectPanel& panel, PreviewSwatch& swatch) {
    HostControl* area = panel.addSwatch(swatch, "Preview:");
    HostControl* colour = panel.add(miniRGBControlKind, plainDesc(descRGB), "Sample Color:");
    const int rgb[3] = {static_cast<int>(previewColour.r), static_cast<int>(previewColour.g),
                        static_cast<int>(previewColour.b)};
    setIntTripleValue(colour, rgb);
    HostControl* glossiness = panel.add(miniSliderControlKind, rangeDesc(16, 1024), "Glossiness:");
    setIntValue(glossiness, previewGlossiness);
    alignControl(glossiness, secondColumn, rowOf(area));
    HostControl* sampleSize = addFloat(panel, "Sample size:", previewSampleSize);
    alignControl(sampleSize, secondColumn, 0);
    moveControlBy(sampleSize, 0, raised);
    HostControl* checkers = addToggle(panel, "Checkers", previewCheckers);
    moveControlTo(checkers, secondColumn, 0);
    moveControlBy(checkers, 0, raised);
    HostControl* reflectivity = panel.add(percentControlKind, rangeDesc(0, 100), "Reflectivity:");
    setFloatValue(reflectivity, previewReflectivity);
    draw(reflectivity, drawErase);
    swatch.colour = colour;
    swatch.glossiness = glossiness;
    swatch.sampleSize = sampleSize;
    swatch.checkers = checkers;
    swatch.mirror = reflectivity;
}

// After OK: the four kept settings from the controls after the comment, past the swatch's area.
void keepPreviewSettings(HostControl* comment) {
    HostControl* after[5] = {};
    if (controlsAfter(comment, after, 5) < 5) return;
    int rgb[3] = {static_cast<int>(previewColour.r), static_cast<int>(previewColour.g),
                  static_cast<int>(previewColour.b)};
    intTripleValue(after[1], rgb);
    previewColour = Color(static_cast<float>(rgb[0]), static_cast<float>(rgb[1]),
                          static_cast<float>(rgb[2]), byteScale);
    previewGlossiness = static_cast<std::int16_t>(intValue(after[2], previewGlossiness) & 0xFFFF);
    previewSampleSize = floatSetting(after[3], previewSampleSize);
    previewCheckers = static_cast<std::uint8_t>(intValue(after[4], previewCheckers) & 0xFF);
}

// The swatch's preview callback, before every paint: frame 0 of the settings as they stand.
void oceanPreviewUpdate(PreviewSwatch*, void* preview, double time, HostControl* area) {
    PanelFuncs* panels = controlPanelFuncs(area);
    if (preview == nullptr || panels == nullptr) return;
    OceanEffect& ocean = *static_cast<OceanEffect*>(preview);
    ocean.readPanel(panels, controlPanel(area));
    ocean.newTime(time, static_cast<int>(std::trunc(time * previewFramesPerSecond)));
}

int oceanPanel(GlobalFunc* globalFunc, PanelFuncs* panels, MessageFuncs*, void* instance) {
    OceanEffect& ocean = *static_cast<OceanEffect*>(instance);
    // Made before the panel, so the panel, whose swatch paints the preview, goes first.
    OceanEnvelopes envelopes(ocean, panels);
    // The preview instance is the displacement's kind: the shading never reads the difference.
    OceanEffect preview(globalFunc, 0);
    PreviewSwatch swatch;
    swatch.init(OceanEffect::shade, nullptr);
    swatch.preview = oceanPreviewUpdate;
    swatch.preDraw = drawDividerAbove;
    swatch.argument = &preview;
    EffectPanel panel(panels, oceanDescription);
    if (!panel) return activateOK;

    Conditional conditional;
    addWaveSize(panel, ocean, envelopes.size);
    addWavePosition(panel, ocean, envelopes.direction, conditional);
    addWaveAnimation(panel, ocean, envelopes.animation, conditional);
    addFlats(panel, ocean, envelopes.flats, conditional);
    HostControl* comment = panel.addComment(ocean.comment, firstColumn, commentCharacters);
    setControlDraw(comment, drawDividerAbove, nullptr);
    if (ocean.isShader != 0) addPreview(panel, swatch);
    panel.addHelpAndAbout("ref_ocean.html");

    // The envelopes first, then the conditions: a field under its envelope must not be drawn
    // normally by a condition that holds.
    envelopes.ghostControls();
    if (ocean.direction == OceanEffect::directionless) {
        draw(conditional.angle, drawGhosted);
        draw(conditional.angleButton, drawGhosted);
    }
    if (ocean.loopAnimation == 0) draw(conditional.frames, drawGhosted);
    if (ocean.flatsActive == 0) {
        for (HostControl* control :
             {conditional.flatsButton, conditional.flatsSize, conditional.flatsVariation})
            draw(control, drawGhosted);
    }

    if (!panel.open()) return activateOK;
    HostControl* read = ocean.readPanel(panels, panel.id());
    if (ocean.isShader != 0) keepPreviewSettings(read);
    return activateOK;
}

// One control after another in the host's order, from the panel's first.
class ControlWalk {
public:
    ControlWalk(PanelFuncs* panels, PanelId panel) : panels(panels), panel(panel) {}
    HostControl* next() {
        if (panels == nullptr || (at == nullptr && started)) return nullptr;
        started = true;
        at = panels->nextControl(panel, at);
        return at;
    }

private:
    PanelFuncs* const panels;
    const PanelId panel;
    HostControl* at = nullptr;
    bool started = false;
};

float floatFrom(HostControl* control, float value) {
    return floatSetting(control, value);
}

std::uint16_t choiceFrom(HostControl* control, std::uint16_t value) {
    return static_cast<std::uint16_t>(intValue(control, value) & 0xFFFF);
}

}  // namespace

HostControl* OceanEffect::readPanel(PanelFuncs* panels, PanelId panel) {
    ControlWalk walk(panels, panel);
    walk.next();  // "Wave Size"
    sizeEnvelope.takeFromButton(walk.next());
    largest = floatFrom(walk.next(), largest);
    smallest = floatFrom(walk.next(), smallest);
    numberBetween = static_cast<int>(intValue(walk.next(), numberBetween));
    steepness = floatFrom(walk.next(), steepness);
    walk.next();  // "Wave Position"
    coordinates = choiceFrom(walk.next(), coordinates);
    direction = choiceFrom(walk.next(), direction);
    angle = floatFrom(walk.next(), angle);
    directionEnvelope.takeFromButton(walk.next());
    walk.next();  // "Wave Animation"
    waveSpeed = floatFrom(walk.next(), waveSpeed);
    animationEnvelope.takeFromButton(walk.next());
    loopAnimation = choiceFrom(walk.next(), loopAnimation);
    loopFrames = static_cast<int>(intValue(walk.next(), loopFrames));
    walk.next();  // "Flats"
    flatsActive = choiceFrom(walk.next(), flatsActive);
    flatsEnvelope.takeFromButton(walk.next());
    flatsSize = floatFrom(walk.next(), flatsSize);
    flatsVariation = floatFrom(walk.next(), flatsVariation);
    HostControl* commentControl = walk.next();
    comment = textValue(commentControl, comment);
    return commentControl;
}

int activateOceanPanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, oceanPanel);
}
