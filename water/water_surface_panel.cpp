// VelaWater_WaterSurface's panel: "Stain underneath", the index of refraction with its "E"
// button, the side the surface is seen from, and the user comment.
#include "library/effect_panel.h"
#include "library/module_frame.h"
#include "library/panel_helpers.h"
#include "water/water.h"
#include "water/water_surface.h"

namespace {

// Builds the Water Surface panel from the instance's settings, opens it, and copies each control's
// value back only when open() returns true. The index of refraction field is tied to a
// PanelEnvelope, whose "E" button passes any edited envelope back through takeFromButton. Every
// path returns activateOK.
constexpr int indexButtonX = 180;
// The nullptr ends the list; choice 0 and 1 match lookingIntoWater and lookingOutOfWater.
const char* surfaceChoices[] = {"Looking into water", "Looking out of water", nullptr};

int waterSurfacePanel(GlobalFunc*, PanelFuncs* panels, MessageFuncs*, void* instance) {
    WaterSurfaceSettings& water = waterSurfaceSettings(instance);
    EffectPanel panel(panels, waterSurfaceDescription);
    // With no panel, the settings stay as they were.
    if (!panel) return activateOK;
    PanelEnvelope index(water.indexEnvelope,
                        {panels, "IOR envelope", {{"IOR", 1.0f, 4.0f}, {nullptr, 0, 0}}});

    HostControl* stain = panel.add(boolControlKind, plainDesc(descBool), "Stain underneath");
    setIntValue(stain, water.stainUnderneath);
    HostControl* indexField =
        panel.add(floatControlKind, plainDesc(descFloat), "Index of Refraction:");
    setFloatValue(indexField, water.indexOfRefraction);
    index.ghosts(indexField);
    HostControl* indexButton = panel.addEnvelopeButton(index, "E", indexButtonX, rowOf(indexField));
    HostControl* side = panel.add(choiceControlKind, choiceDesc(surfaceChoices, 1), "Surface:");
    setIntValue(side, water.surface);
    HostControl* comment = panel.add(editControlKind, textDesc(45), "User comment:");
    setTextValue(comment, water.comment);
    panel.addHelpAndAbout("ref_watersurf.html");
    // Called after every control is added.
    index.ghostControls();

    if (!panel.open()) return activateOK;
    // Any nonzero answer is stored as 1, so the byte stays 0 or 1; the current value is the
    // fallback.
    water.stainUnderneath = intValue(stain, water.stainUnderneath) != 0 ? 1 : 0;
    water.indexOfRefraction = floatSetting(indexField, water.indexOfRefraction);
    water.indexEnvelope.takeFromButton(indexButton);
    // Any nonzero choice becomes lookingOutOfWater.
    water.surface = intValue(side, water.surface) != 0 ? lookingOutOfWater : lookingIntoWater;
    water.comment = textValue(comment, water.comment);
    return activateOK;
}

}  // namespace

int activateWaterSurfacePanel(int version, GlobalFunc* globalFunc, void* instance,
                              void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, waterSurfacePanel);
}
