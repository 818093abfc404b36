// VelaLandscape_Facade's panel: the channel the image is written into, how the card turns, how
// large one repetition of the image is, the image's file name and the user comment.
#include <cstdint>

#include "landscape/facade.h"
#include "landscape/landscape.h"
#include "library/effect_panel.h"
#include "library/module_frame.h"
#include "library/panel_helpers.h"

namespace {

constexpr int fieldColumn = 100;
constexpr int textWidth = 45;

const char* channelItems[] = {"Color",        "Luminosity",   "Diffuse", "Specularity",
                              "Reflectivity", "Transparency", nullptr};
const char* rotationItems[] = {"Cylindrical", "Spherical", nullptr};

HostControl* addField(EffectPanel& panel, const char* kind, ControlDesc desc, const char* label) {
    HostControl* field = panel.add(kind, desc, label);
    alignControl(field, fieldColumn, 0);
    return field;
}

std::uint16_t wordValue(HostControl* control, std::uint16_t otherwise) {
    return wholeSetting<std::uint16_t>(control, otherwise);
}

int facadePanel(GlobalFunc*, PanelFuncs* panels, MessageFuncs*, void* instance) {
    FacadeShader& facade = *static_cast<FacadeShader*>(instance);
    EffectPanel panel(panels, facadeDescription);
    if (!panel) return activateOK;

    HostControl* channel =
        addField(panel, popupControlKind, choiceDesc(channelItems, 0), "Channel:");
    setIntValue(channel, facade.channel);
    HostControl* rotation =
        addField(panel, choiceControlKind, choiceDesc(rotationItems, 1), "Rotation:");
    setIntValue(rotation, facade.rotation);
    HostControl* size = addField(panel, floatControlKind, plainDesc(descFloat), "Size:");
    setFloatValue(size, facade.size);
    HostControl* file = addField(panel, fileControlKind, textDesc(textWidth), "Image filename:");
    setTextValue(file, facade.image.imageName());
    HostControl* comment = panel.addComment(facade.comment, fieldColumn, textWidth);
    panel.addHelpAndAbout("ref_facade.html");

    if (!panel.open()) return activateOK;
    facade.channel = wordValue(channel, facade.channel);
    facade.rotation = wordValue(rotation, facade.rotation);
    // No clamp: a size of 0 is kept, and the image is then laid on the card unscaled.
    facade.size = floatSetting(size, facade.size);
    // The image loaded goes now; the one named loads at the next init.
    facade.image.setImageName(textValue(file, facade.image.imageName()));
    facade.comment = textValue(comment, facade.comment);
    return activateOK;
}

}  // namespace

int activateFacadePanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, facadePanel);
}
