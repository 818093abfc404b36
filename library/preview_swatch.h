// PreviewSwatch: the material preview of a shader's panel. A square "AreaControl" in which a
// sphere, shaded by the shader's own evaluate and then a built-in lighting, is painted pixel by
// pixel with the panel's drawing functions, over black or a checkerboard, without the host's
// renderer: the shading runs on a stand-alone ShadingSample whose ray functions are stubs (a fixed
// light, a sky-and-ground backdrop, no geometry).
//
// While a swatch paints, previewDrawing() is true in its module; shaders read it to skip work
// that needs the host's scene. Each module that links the swatch has its own flag.
#pragma once

#include "library/host_interface.h"
#include "library/panel_services.h"

// One shading step on the stand-alone sample: the shader's evaluate, then the default lighting.
using PreviewShadingFunc = void(void* argument, ShadingSample* sample);
struct PreviewSwatch;
// Reads the panel's controls into the working instance and runs its new-time step at time.
using PreviewFunc = void(PreviewSwatch* swatch, void* argument, double time, HostControl* area);

// A plain record of 17 pointer-sized words, in the system's order.
struct PreviewSwatch {
    PreviewShadingFunc* shading1;
    PreviewShadingFunc* shading2;  // run after shading 1
    PreviewFunc* preview;          // or null
    ControlEventFunc* click;       // (area, argument) on a click, before the repaint; or null
    ControlDrawFunc* preDraw;      // (area, argument, mode) before each paint; or null
    void* argument;                // the panel's working instance of the shader
    // The setting controls, each the panel's or null for the setting's default.
    HostControl* colour;   // "MiniRGBControl"
    HostControl* diffuse;  // percentages
    HostControl* specular;
    HostControl* checkers;  // "BoolControl"
    HostControl* luminosity;
    HostControl* glossiness;  // an int control
    HostControl* sampleSize;  // "FloatControl"
    HostControl* transparency;
    HostControl* mirror;
    HostControl* time;  // float controls
    HostControl* refractiveIndex;

    // Every word its default, each non-null argument in place of its word's: shading 1 does
    // nothing, shading 2 is previewDefaultShading.
    void init(PreviewShadingFunc* first, PreviewShadingFunc* second);
    // An "AreaControl" {19, size, size} labelled label, taken as the control after previous,
    // whose event, draw callback and user data are this swatch's; x and y are set when not 0.
    HostControl* makeControl(const char* label, PanelFuncs* panels, PanelId panel,
                             HostControl* previous, int size, int x, int y);

    // The area's draw callback: one paint, every pixel of the area through the panel's pixel
    // function. An area under 5 pixels wide has no sphere: only its background is painted.
    static void draw(HostControl* area, void* swatch, int mode) noexcept;
    // The area's event: the click callback, then the area drawn in mode 1 (the host repaints it).
    static void onEvent(HostControl* area, void* swatch) noexcept;
};
static_assert(sizeof(PreviewSwatch) == 17 * sizeof(void*));

bool previewDrawing();

// The stand-alone sample's ray functions. The light shines from the upper left front, white.
int previewIlluminate(ItemId light, const double position[3], double directionOut[3],
                      double colourOut[3]);
// The backdrop seen in a direction, sky above and ground below; answers -1, no distance.
double previewBackdrop(const double position[3], const double direction[3], double colourOut[3]);
// Nothing is ever hit: both answer -1.
double previewCast(const double position[3], const double direction[3]);
double previewShade(const double position[3], const double direction[3], ShadingSample* out);

// The built-in lighting: diffuse and a highlight from the fixed light, ambient, luminosity.
void previewDefaultShading(void* argument, ShadingSample* sample);
