/*
 * Shared material-panel helpers: drawing a control in a mode, section headings, collecting a
 * panel's controls in order, the checkers box, swatch setup, and the ghosting rules for value
 * fields beside their envelope buttons. The show functions all end in showUnlessEnveloped, so an
 * envelope-driven field stays ghosted even while its section is live. blurringEvent takes the
 * three controls after its box and hands them to showBlurring.
 */
#include "matter/material_panel.h"

#include "library/boundary.h"
#include "library/effect_panel.h"
#include "library/panel_helpers.h"

void drawIn(HostControl* control, int mode) {
    if (control != nullptr) control->draw(control, mode);
}

void setEvent(HostControl* control, ControlEventFunc* event) {
    if (control != nullptr) {
        setControlInt(control, controlEventCallback, reinterpret_cast<std::intptr_t>(event));
    }
}

HostControl* addHeading(EffectPanel& panel, const char* text, int width, bool divided) {
    HostControl* heading = panel.add(infoControlKind, textDesc(width), "");
    setTextValue(heading, String(text));
    if (divided) setControlDraw(heading, drawDividerAbove, nullptr);
    return heading;
}

// The first control comes from nextControl with null and the rest from controlsAfter, so the
// answer is 1 plus what that found, or 0 for an empty panel.
int panelControls(PanelFuncs* panels, PanelId panel, HostControl** controls, int count) {
    controls[0] = panels->nextControl(panel, nullptr);
    if (controls[0] == nullptr) return 0;
    return 1 + controlsAfter(controls[0], controls + 1, count - 1);
}

HostControl* addCheckers(EffectPanel& panel, std::uint8_t value, int x) {
    HostControl* checkers = panel.add(boolControlKind, plainDesc(descBool), "Checkers");
    setIntValue(checkers, value);
    moveControlTo(checkers, x, 0);
    moveControlBy(checkers, 0, -8);
    return checkers;
}

void initSwatch(PreviewSwatch& swatch, PreviewShadingFunc* shading, PreviewFunc* step,
                void* preview) {
    swatch.init(shading, previewDefaultShading);
    swatch.preview = step;
    swatch.preDraw = drawDividerAbove;
    swatch.argument = preview;
}

void showUnlessEnveloped(HostControl* field, HostControl* button) {
    // A null button reads as 0, the default, so its field is redrawn normally.
    if (intValue(button, 0) == 0) drawIn(field, drawNormal);
}

void showFieldAndButton(bool live, HostControl* field, HostControl* button) {
    if (!live) {
        drawIn(field, drawGhosted);
        drawIn(button, drawGhosted);
        return;
    }
    drawIn(button, drawNormal);
    showUnlessEnveloped(field, button);
}

// group needs fields + 1 entries, the button then its fields; an edge curve passes its "Envelope"
// button and 3 for Middle, Edge and Shift.
void showButtonAndFields(bool live, HostControl* const* group, int fields) {
    drawIn(group[0], live ? drawNormal : drawGhosted);
    for (int i = 1; i <= fields; ++i) {
        if (live) {
            showUnlessEnveloped(group[i], group[0]);
        } else {
            drawIn(group[i], drawGhosted);
        }
    }
}

float narrowedValue(HostControl* control, float otherwise) {
    return floatSetting(control, otherwise);
}

std::int16_t shortValue(HostControl* control, std::int16_t otherwise) {
    return wholeSetting<std::int16_t>(control, otherwise);
}

void showBlurring(bool on, HostControl* spread, HostControl* spreadButton, HostControl* samples) {
    showFieldAndButton(on, spread, spreadButton);
    drawIn(samples, on ? drawNormal : drawGhosted);
}

void blurringEvent(HostControl* box, void* /*data*/) noexcept {
    guarded([&] {
        // The array starts all null, and drawIn does nothing for a null entry.
        HostControl* after[3] = {};
        controlsAfter(box, after, 3);
        showBlurring(intValue(box, 0) != 0, after[0], after[1], after[2]);
    });
}
