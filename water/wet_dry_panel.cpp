// VelaWater_Wet's and VelaWater_Dry's panels: the user comment, the one setting of either. Both
// open the Wet page of the help, where the two shaders are described together.
#include "landscape/stain.h"
#include "library/module_frame.h"
#include "water/water.h"
#include "water/wet_dry.h"

namespace {

constexpr char wetDryHelpPage[] = "ref_wet.html";

int wetPanel(GlobalFunc*, PanelFuncs* panels, MessageFuncs*, void* instance) {
    return commentPanel(panels, wetDescription, wetDryHelpPage,
                        static_cast<WetDryShader*>(instance)->comment);
}

int dryPanel(GlobalFunc*, PanelFuncs* panels, MessageFuncs*, void* instance) {
    return commentPanel(panels, dryDescription, wetDryHelpPage,
                        static_cast<WetDryShader*>(instance)->comment);
}

}  // namespace

int activateWetPanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, wetPanel);
}

int activateDryPanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, dryPanel);
}
