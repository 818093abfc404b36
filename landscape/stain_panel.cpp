// The panel of every shader whose one setting is its user comment (the Stain, Wet and Dry):
// "User comment:" where the host puts it, then Help and About. VelaTools_Stain's panel, built
// once like the shader and titled with the display name of the module that serves it.
#include "landscape/services.h"
#include "landscape/stain.h"
#include "library/effect_panel.h"
#include "library/module_frame.h"

int commentPanel(PanelFuncs* panels, const char* displayName, const char* helpPage,
                 String& comment) {
    EffectPanel panel(panels, displayName);
    if (!panel) return activateOK;
    HostControl* field = panel.add(editControlKind, textDesc(45), "User comment:");
    setTextValue(field, comment);
    panel.addHelpAndAbout(helpPage);
    if (panel.open()) comment = textValue(field, comment);
    return activateOK;
}

namespace {

int stainPanel(GlobalFunc*, PanelFuncs* panels, MessageFuncs*, void* instance) {
    return commentPanel(panels, stainDescriptionText, "ref_stain.html",
                        static_cast<StainShader*>(instance)->comment);
}

}  // namespace

int stainPanelActivate(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, stainPanel);
}
