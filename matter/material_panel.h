// What the material shaders' panels share: drawing a control in a mode, a value field shown only
// while its envelope button is off, and the blurring switch that Metal and Glass both have.
#pragma once

#include "library/panel_services.h"

// Nothing for a null control.
void drawIn(HostControl* control, int mode);
void setEvent(HostControl* control, ControlEventFunc* event);

// A field that an envelope drives stays ghosted: it comes back only while its button is off.
void showUnlessEnveloped(HostControl* field, HostControl* button);

// A float control's double, narrowed; otherwise for a null control.
float narrowedValue(HostControl* control, float otherwise);

// A blurring "Active" box, followed by its "Spread:", that field's "E" and "Samples:". On shows
// the button and the samples, and the spread while no envelope drives it; off ghosts all three.
void blurringEvent(HostControl* box, void* data) noexcept;
void showBlurring(bool on, HostControl* spread, HostControl* spreadButton, HostControl* samples);
