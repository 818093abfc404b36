// The stand-in host's panel layout (the rules are in host/panels.h): the one place that measures
// a control's label, frame and hot rectangle.
#pragma once

#include "host/panels.h"

// Sets a new control's label width, frame and hot rectangle, the control not yet in the panel.
void placeControl(PanelControl& control, const PanelRecord& panel);
