// The stand-in host's panel layout (the rules are in host/panels.h): the one place that measures
// a control's label, frame and hot rectangle.
#pragma once

#include "host/panels.h"

// Sizes a host writing in a proportional font of about 8 pixels would give its fields, small
// enough that the columns the panels place their fields and buttons at leave each its room (a
// number field and its "E" button 65 pixels apart, a vector field and the box beside it at 320).
namespace panelSizes {
constexpr int fieldHeight = 16;                           // the hot height of every one-line field
constexpr int numberWidth = 54;                           // "NumControl", "FloatControl"
constexpr int vectorFieldWidth = 64, vectorFieldGap = 8;  // the three fields of "FVecControl"
// A slider's number field, then its track from here on, as long as the descriptor's width.
constexpr int sliderNumberWidth = 42, sliderTrackLeft = 44;
}  // namespace panelSizes

// Sets a new control's label width, frame and hot rectangle, the control not yet in the panel.
void placeControl(PanelControl& control, const PanelRecord& panel);
