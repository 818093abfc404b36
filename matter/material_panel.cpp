#include "matter/material_panel.h"

#include <cstdint>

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

void showUnlessEnveloped(HostControl* field, HostControl* button) {
    if (intValue(button, 0) == 0) drawIn(field, drawNormal);
}

float narrowedValue(HostControl* control, float otherwise) {
    return static_cast<float>(floatValue(control, otherwise));
}

void showBlurring(bool on, HostControl* spread, HostControl* spreadButton, HostControl* samples) {
    if (!on) {
        for (HostControl* control : {spread, spreadButton, samples}) drawIn(control, drawGhosted);
        return;
    }
    drawIn(spreadButton, drawNormal);
    drawIn(samples, drawNormal);
    showUnlessEnveloped(spread, spreadButton);
}

void blurringEvent(HostControl* box, void* /*data*/) noexcept {
    guarded([&] {
        HostControl* after[3] = {};
        controlsAfter(box, after, 3);
        showBlurring(intValue(box, 0) != 0, after[0], after[1], after[2]);
    });
}
