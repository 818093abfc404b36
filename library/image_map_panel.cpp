// The "Image Map" panel: an ImageMap's two file names, projection, axis, float triples, wraps and
// flags, edited in a second host panel opened from a button on its owner's panel. OK writes every
// control back into the map; Cancel writes nothing.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "library/boundary.h"
#include "library/effect_panel.h"
#include "library/image_map.h"
#include "library/panel_helpers.h"

namespace {
constexpr char imageMapTitle[] = "Image Map";

const char* textureTypeItems[] = {"Planar", "Cylindrical",      "Spherical",
                                  "Cubic",  "Front Projection", nullptr};
const char* textureAxisItems[] = {"X Axis", "Y Axis", "Z Axis", nullptr};

// Fields start at this column; the flags beside the vectors at the other. A name's negative flag
// sits just past the name's own field.
constexpr int fieldColumn = 100;
constexpr int flagColumn = 320;
constexpr int pastTheName = 105;

// ---- Which controls each projection shows
// --------------------------------------------------------

// The popup and the twelve controls after it, numbered from 0 (the popup):
// 0 "Texture Type:", 1 "Texture Axis:", 2 "World Coordinates", 3 "Size:", 4 "Texture Antialiasing",
// 5 "Falloff:", 6 "Pixel Blending", 7 "Velocity:", 8 "Width Repeat", 9 "Center:",
// 10 "Height Repeat", 11 "Width Wrap:", 12 "Height Wrap:".
constexpr int textureTypeControls = 13;

constexpr unsigned bits(std::initializer_list<int> numbers) {
    unsigned mask = 0;
    for (int n : numbers) mask |= 1u << n;
    return mask;
}

// The controls a projection erases. Cylindrical erases "Width Repeat" and spherical both repeat
// flags although those projections read them: stored panels are laid out this way.
unsigned hiddenFor(int projection) {
    switch (projection) {
        case projectionCylindrical:
            return bits({8, 12});
        case projectionSpherical:
            return bits({3, 8, 10});
        case projectionCubic:
            return bits({1, 11, 12});
        case projectionFront:
            return bits({1, 3, 4, 6, 7, 8, 10, 11, 12});
        default:
            return bits({11, 12});
    }
}

// ---- Values the shared helpers do not carry
// -------------------------------------------------------

// A name goes to the host in a buffer of the panel's own, never in the String's storage, which a
// host writing the field back would overrun; each FileControl keeps its own for as long as the
// panel lives.
struct NameBuffer {
    char text[panelTextBytes] = {};
};

void setOwnText(HostControl* control, NameBuffer& buffer, const String& name) {
    if (control == nullptr) return;
    std::strncpy(buffer.text, name.data(), sizeof buffer.text - 1);
    ControlValue value{};
    value.text = {valueText, buffer.text, static_cast<int>(sizeof buffer.text)};
    control->set(control, controlValue, &value);
}

// An "FVecControl" holds three doubles; the map keeps floats.
void setVectorValue(HostControl* control, const float (&triple)[3]) {
    if (control == nullptr) return;
    ControlValue value{};
    value.doubleTriple = {valueDoubleTriple, 0, {triple[0], triple[1], triple[2]}};
    control->set(control, controlValue, &value);
}

void vectorValue(HostControl* control, float (&triple)[3]) {
    if (control == nullptr) return;
    ControlValue value{};
    value.doubleTriple = {valueDoubleTriple, 0, {triple[0], triple[1], triple[2]}};
    control->get(control, controlValue, &value);
    for (int i = 0; i < 3; ++i) triple[i] = toFloatRange(value.doubleTriple.value[i]);
}

std::uint16_t flagValue(HostControl* control, std::uint16_t otherwise) {
    return wholeSetting<std::uint16_t>(control, otherwise);
}

int hotWidthOf(HostControl* control) {
    return control != nullptr ? static_cast<int>(controlInt(control, controlHotWidth)) : 0;
}

// ---- Controls as this panel places them ---------------------------------------------------------

HostControl* addField(EffectPanel& panel, const char* kind, ControlDesc desc, const char* label) {
    HostControl* control = panel.add(kind, desc, label);
    alignControl(control, fieldColumn, 0);
    return control;
}

// A flag on the row of another control.
HostControl* addFlag(EffectPanel& panel, const char* label, std::uint16_t value, HostControl* row,
                     int x) {
    HostControl* flag = panel.add(boolControlKind, plainDesc(descBool), label);
    setIntValue(flag, value);
    placeControl(flag, x, rowOf(row));
    return flag;
}
}  // namespace

// ---- The button ---------------------------------------------------------------------------------

HostControl* ImageMap::makeButton(const char* label, PanelFuncs* panels, PanelId panel,
                                  HostControl* previous) {
    if (panels == nullptr) return nullptr;
    ControlDesc desc = plainDesc(descPlain);
    HostControl* button = addControlAfter(panels, panel, buttonControlKind, &desc, label, previous);
    if (button == nullptr) return nullptr;
    setControlInt(button, controlUserData, reinterpret_cast<std::intptr_t>(this));
    setControlInt(button, controlEventCallback,
                  reinterpret_cast<std::intptr_t>(&imageMapButtonEvent));
    return button;
}

void imageMapButtonEvent(HostControl* button, void* data) noexcept {
    guarded([&] {
        if (button == nullptr || data == nullptr) return;
        static_cast<ImageMap*>(data)->editPanel(controlPanelFuncs(button));
    });
}

// ---- The panel ----------------------------------------------------------------------------------

void ImageMap::editPanel(PanelFuncs* panels) {
    if (panels == nullptr) return;
    // The images belong to the names about to be edited.
    clearImages();
    EffectPanel panel(panels, EffectPanel::PlainTitle{imageMapTitle});
    if (!panel) return;

    NameBuffer imageText, alphaText;
    HostControl* image = addField(panel, fileControlKind, textDesc(25), "Image:");
    setOwnText(image, imageText, colourName);
    HostControl* imageNegative =
        addFlag(panel, "Negative Image", negativeImage, image, hotWidthOf(image) + pastTheName);
    HostControl* alpha = addField(panel, fileControlKind, textDesc(25), "Alpha Image:");
    setOwnText(alpha, alphaText, alphaName);
    HostControl* alphaNegative =
        addFlag(panel, "Negative Alpha", negativeAlpha, alpha, hotWidthOf(alpha) + pastTheName);

    HostControl* type =
        addField(panel, popupControlKind, choiceDesc(textureTypeItems, 0), "Texture Type:");
    setIntValue(type, projection);
    if (type != nullptr) {
        setControlInt(type, controlUserData, 0);
        setControlInt(type, controlEventCallback,
                      reinterpret_cast<std::intptr_t>(&onTextureTypeChanged));
    }
    HostControl* axisChoice =
        addField(panel, choiceControlKind, choiceDesc(textureAxisItems, 0), "Texture Axis:");
    setIntValue(axisChoice, axis);
    HostControl* world =
        addFlag(panel, "World Coordinates", worldCoordinates, axisChoice, flagColumn);

    // Each vector with the flag beside it.
    struct VectorRow {
        const char* label;
        float (ImageMap::*triple)[3];
        const char* flagLabel;
        std::uint16_t ImageMap::*flag;
        HostControl* field = nullptr;
        HostControl* flagControl = nullptr;
    };
    VectorRow rows[] = {
        {"Size:", &ImageMap::size, "Texture Antialiasing", &ImageMap::textureAntialiasing},
        {"Falloff:", &ImageMap::falloff, "Pixel Blending", &ImageMap::pixelBlending},
        {"Velocity:", &ImageMap::velocity, "Width Repeat", &ImageMap::widthRepeat},
        {"Center:", &ImageMap::center, "Height Repeat", &ImageMap::heightRepeat},
    };
    for (VectorRow& row : rows) {
        row.field = addField(panel, fvecControlKind, plainDesc(descVector), row.label);
        setVectorValue(row.field, this->*row.triple);
        row.flagControl = addFlag(panel, row.flagLabel, this->*row.flag, row.field, flagColumn);
    }
    HostControl* widthWrapField =
        addField(panel, floatControlKind, plainDesc(descFloat), "Width Wrap:");
    setFloatValue(widthWrapField, widthWrap);
    HostControl* heightWrapField =
        addField(panel, floatControlKind, plainDesc(descFloat), "Height Wrap:");
    setFloatValue(heightWrapField, heightWrap);

    onTextureTypeChanged(type, nullptr);
    if (!panel.open()) return;

    // In creation order, hidden controls as well; nothing is checked or clamped.
    colourName = textValue(image, colourName);
    negativeImage = flagValue(imageNegative, negativeImage);
    alphaName = textValue(alpha, alphaName);
    negativeAlpha = flagValue(alphaNegative, negativeAlpha);
    projection = static_cast<int>(intValue(type, projection));
    axis = static_cast<int>(intValue(axisChoice, axis));
    worldCoordinates = flagValue(world, worldCoordinates);
    for (const VectorRow& row : rows) {
        vectorValue(row.field, this->*row.triple);
        this->*row.flag = flagValue(row.flagControl, this->*row.flag);
    }
    widthWrap = floatSetting(widthWrapField, widthWrap);
    heightWrap = floatSetting(heightWrapField, heightWrap);
}

void onTextureTypeChanged(HostControl* popup, void*) noexcept {
    guarded([&] {
        if (popup == nullptr) return;
        HostControl* controls[textureTypeControls] = {popup};
        // A host with fewer controls after the popup ends the walk early.
        const int count = 1 + controlsAfter(popup, controls + 1, textureTypeControls - 1);
        const unsigned hidden = hiddenFor(static_cast<int>(intValue(popup, projectionPlanar)));
        for (int i = 0; i < count; ++i) {
            controls[i]->draw(controls[i], (hidden >> i & 1u) != 0 ? drawErase : drawNormal);
        }
    });
}
