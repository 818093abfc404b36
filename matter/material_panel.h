// What the material shaders' panels share: drawing a control in a mode, the section headings,
// value fields shown only while their envelope button is off, and the blurring switch that Metal
// and Glass both have.
#pragma once

#include <cstdint>

#include "library/color.h"
#include "library/panel_helpers.h"
#include "library/panel_services.h"
#include "library/preview_swatch.h"

class EffectPanel;

// Nothing for a null control.
void drawIn(HostControl* control, int mode);
void setEvent(HostControl* control, ControlEventFunc* event);

// A heading: an "InfoControl" of width characters, no label, the text as its value; divided, it
// draws a line across the panel above itself.
HostControl* addHeading(EffectPanel& panel, const char* text, int width, bool divided);

// A field that an envelope drives stays ghosted: it comes back only while its button is off.
void showUnlessEnveloped(HostControl* field, HostControl* button);
// A value field and its envelope button: live, the button normally and the field while no
// envelope drives it; else both ghosted.
void showFieldAndButton(bool live, HostControl* field, HostControl* button);
// An "Envelope" button (group[0]) and the fields value fields after it, alike.
void showButtonAndFields(bool live, HostControl* const* group, int fields);

// The panel's first count controls in its order, from its first; answers how many there were.
int panelControls(PanelFuncs* panels, PanelId panel, HostControl** controls, int count);

// "Checkers" at x, 8 above where the host would put it.
HostControl* addCheckers(EffectPanel& panel, std::uint8_t value, int x);

// Values narrowed to the instance's types; otherwise for a null control.
float narrowedValue(HostControl* control, float otherwise);
std::int16_t shortValue(HostControl* control, std::int16_t otherwise);

// A blurring "Active" box, followed by its "Spread:", that field's "E" and "Samples:". On shows
// the button and the samples, and the spread while no envelope drives it; off ghosts all three.
void blurringEvent(HostControl* box, void* data) noexcept;
void showBlurring(bool on, HostControl* spread, HostControl* spreadButton, HostControl* samples);

// The swatch of a material panel: shading, then the built-in lighting, over the preview
// instance, each paint after the preview step and a divider above the swatch.
void initSwatch(PreviewSwatch& swatch, PreviewShadingFunc* shading, PreviewFunc* step,
                void* preview);

// The swatch's preview step: the panel's controls read back into the preview instance, then its
// new-time at the time the swatch paints.
template <class Shader, void (*readBack)(PanelFuncs*, PanelId, Shader&)>
void previewStep(PreviewSwatch* /*swatch*/, void* preview, double time, HostControl* area) {
    PanelFuncs* panels = controlPanelFuncs(area);
    if (panels == nullptr || preview == nullptr) return;
    Shader& shader = *static_cast<Shader*>(preview);
    readBack(panels, controlPanel(area), shader);
    shader.newTime(time);
}
