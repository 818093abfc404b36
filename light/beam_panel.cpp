// The panels of the two VelaLight_Beam effects. Both edit the fog's density and colour, each with
// an "E" button on a working copy of its envelope, and the comment; the pixel filter's panel
// picks the lights that cast beams from two lists, the shader's its one light from the host's.
#include <algorithm>
#include <cmath>
#include <vector>

#include "library/boundary.h"
#include "library/effect_panel.h"
#include "library/module_frame.h"
#include "library/panel_helpers.h"
#include "library/scene_helpers.h"
#include "library/text.h"
#include "light/beam.h"
#include "light/light.h"

namespace {

constexpr int fieldColumn = 100;
constexpr char itemInfoMissingText[] = "Unable to retrieve LWItemInfo.";

// ---- The fog rows both panels open with --------------------------------------------------------

struct FogRows {
    FogRows(const BeamSettings& beam, PanelFuncs* panels)
        : density(beam.densityEnvelope,
                  {panels, "Fog", {{"Density", 0.0f, 10.0f}, {nullptr, 0, 0}}}),
          colour(beam.colourEnvelope, {panels,
                                       "Fog Color",
                                       {{"Red", 0.0f, 255.0f},
                                        {"Green", 0.0f, 255.0f},
                                        {"Blue", 0.0f, 255.0f},
                                        {nullptr, 0, 0}}}) {}

    void add(EffectPanel& panel, const BeamSettings& beam) {
        const auto densityRow =
            panel.addEnvelopedFloat("Fog Density:", beam.density, density, fieldColumn, 0);
        densityField = densityRow.field;
        densityButton = densityRow.button;
        density.ghostControls();

        colourField = panel.add(miniRGBControlKind, plainDesc(descRGB), "Color:");
        setColourValue(colourField, beam.fogColour);
        alignControl(colourField, fieldColumn, 0);
        colour.ghosts(colourField);
        colour.ghostControls();
        colourButton =
            panel.addEnvelopeButton(colour, "E", rightEdgeOf(colourField) - 30, rowOf(colourField));
    }

    // After OK. The colour comes back in byte scale, the scale it was shown in.
    void readBack(BeamSettings& beam) const {
        beam.density = floatSetting(densityField, beam.density);
        beam.densityEnvelope.takeFromButton(densityButton);
        beam.fogColour = colourValue(colourField, beam.fogColour);
        beam.colourEnvelope.takeFromButton(colourButton);
    }

    PanelEnvelope density;
    PanelEnvelope colour;
    HostControl* densityField = nullptr;
    HostControl* densityButton = nullptr;
    HostControl* colourField = nullptr;
    HostControl* colourButton = nullptr;
};

// ---- The filter's two light lists --------------------------------------------------------------

// The user data of both list controls: the lights that may still be chosen, and those chosen, in
// the order they were.
class BeamLightLists {
public:
    explicit BeamLightLists(const std::vector<String>& selectedLights) : selected(selectedLights) {}

    // Every light of the scene, in scene order, whose name no selected name equals: a light
    // already chosen is not offered, two lights of one name are offered twice, and a chosen name
    // no light bears stays chosen. Nothing without gf or "LW Item Info".
    void fillAvailable(GlobalFunc* gf);

    static int availableLightCount(void* lists) { return count(lists, &BeamLightLists::available); }
    static int selectedLightCount(void* lists) { return count(lists, &BeamLightLists::selected); }
    static const char* availableLightName(void* lists, int index) {
        return name(lists, &BeamLightLists::available, index);
    }
    static const char* selectedLightName(void* lists, int index) {
        return name(lists, &BeamLightLists::selected, index);
    }
    // A click on a name moves it to the end of the other list.
    static void availableLightPicked(HostControl* control, void* lists) noexcept {
        move(control, lists, &BeamLightLists::available, &BeamLightLists::selected);
    }
    static void selectedLightPicked(HostControl* control, void* lists) noexcept {
        move(control, lists, &BeamLightLists::selected, &BeamLightLists::available);
    }

    HostControl* availableControl = nullptr;
    HostControl* selectedControl = nullptr;
    std::vector<String> available;
    std::vector<String> selected;

private:
    using Names = std::vector<String> BeamLightLists::*;

    static int count(void* lists, Names names) {
        if (lists == nullptr) return 0;
        return static_cast<int>((static_cast<BeamLightLists*>(lists)->*names).size());
    }
    // Null for an index outside the list, -1, the host's "none", included.
    static const char* name(void* lists, Names names, int index) {
        if (index < 0 || index >= count(lists, names)) return nullptr;
        return (static_cast<BeamLightLists*>(lists)->*names)[static_cast<std::size_t>(index)]
            .data();
    }
    static void move(HostControl* control, void* data, Names from, Names to) noexcept;
};

void BeamLightLists::fillAvailable(GlobalFunc* gf) {
    if (gf == nullptr) return;
    const auto* items = static_cast<const LWItemInfo*>(gf(itemInfoGlobal, globalTransient));
    if (items == nullptr) return;
    for (ItemId light = items->first(itemLight, nullptr); light != nullptr;
         light = items->next(light)) {
        const String lightName(items->name(light));
        if (std::find(selected.begin(), selected.end(), lightName) == selected.end()) {
            available.push_back(lightName);
        }
    }
}

void BeamLightLists::move(HostControl* control, void* data, Names from, Names to) noexcept {
    guarded([&] {
        if (control == nullptr || data == nullptr) return;
        auto& lists = *static_cast<BeamLightLists*>(data);
        const std::intptr_t index = intValue(control, -1);
        std::vector<String>& source = lists.*from;
        if (index < 0 || index >= static_cast<std::intptr_t>(source.size())) return;
        const auto picked = source.begin() + index;
        (lists.*to).push_back(*picked);
        source.erase(picked);
        for (HostControl* list : {lists.availableControl, lists.selectedControl}) {
            if (list != nullptr) list->draw(list, drawRefresh);
        }
    });
}

HostControl* addLightList(EffectPanel& panel, const char* label, int (*count)(void*),
                          const char* (*name)(void*, int), ControlEventFunc* picked,
                          BeamLightLists& lists) {
    HostControl* list = panel.add(listBoxControlKind, listBoxDesc(175, 5, count, name), label);
    if (list == nullptr) return nullptr;
    setControlInt(list, controlUserData, reinterpret_cast<std::intptr_t>(&lists));
    setControlInt(list, controlEventCallback, reinterpret_cast<std::intptr_t>(picked));
    return list;
}

int beamFilterPanel(GlobalFunc* gf, PanelFuncs* panels, MessageFuncs*, void* instance) {
    BeamFilterSettings& beam = beamFilterSettings(instance);
    FogRows fog(beam, panels);
    EffectPanel panel(panels, beamDescription);
    if (!panel) return activateOK;
    BeamLightLists lists(beam.selectedLights);
    lists.fillAvailable(gf);

    fog.add(panel, beam);
    HostControl* comment = panel.addComment(beam.comment, fieldColumn);
    lists.availableControl = addLightList(
        panel, "Available lights:", BeamLightLists::availableLightCount,
        BeamLightLists::availableLightName, BeamLightLists::availableLightPicked, lists);
    offsetControl(lists.availableControl, 10, 0);
    lists.selectedControl =
        addLightList(panel, "Selected lights:", BeamLightLists::selectedLightCount,
                     BeamLightLists::selectedLightName, BeamLightLists::selectedLightPicked, lists);
    placeControl(lists.selectedControl, rightEdgeOf(lists.availableControl) + 10,
                 rowOf(lists.availableControl));
    if (lists.selectedControl != nullptr) {
        panel.setHeight(rowOf(lists.availableControl) +
                        static_cast<int>(controlInt(lists.selectedControl, controlHeight)) + 30);
    }
    panel.addHelpAndAbout("ref_beam.html");

    if (!panel.open()) return activateOK;
    fog.readBack(beam);
    beam.comment = textValue(comment, beam.comment);
    beam.selectedLights = lists.selected;
    return activateOK;
}

// ---- The shader's one light --------------------------------------------------------------------

int beamShaderPanel(GlobalFunc* gf, PanelFuncs* panels, MessageFuncs* messages, void* instance) {
    const auto* items = static_cast<const LWItemInfo*>(gf(itemInfoGlobal, globalTransient));
    if (items == nullptr) {
        messages->error(itemInfoMissingText, nullptr);
        return activateMissingGlobal;
    }
    BeamShaderSettings& beam = beamShaderSettings(instance);
    FogRows fog(beam, panels);
    EffectPanel panel(panels, beamDescription);
    if (!panel) return activateOK;

    fog.add(panel, beam);
    HostControl* light = panel.add(itemListControlKind, itemListDesc(gf, itemLight), "Light:");
    setIntValue(light,
                reinterpret_cast<std::intptr_t>(findItemByName(beam.lightName, items, itemLight)));
    alignControl(light, fieldColumn, 0);
    HostControl* comment = panel.addComment(beam.comment, fieldColumn);
    panel.addHelpAndAbout("ref_beam.html");

    if (!panel.open()) return activateOK;
    fog.readBack(beam);
    if (light != nullptr) {
        // No light chosen empties the name.
        const auto chosen = reinterpret_cast<ItemId>(intValue(light, 0));
        beam.lightName = chosen != nullptr ? items->name(chosen) : nullptr;
    }
    beam.comment = textValue(comment, beam.comment);
    return activateOK;
}

}  // namespace

int activateBeamFilterPanel(int version, GlobalFunc* globalFunc, void* instance,
                            void* /*serverData*/) {
    return activateInterface(panelRule().sayingShortServicesError(), version, globalFunc, instance,
                             beamFilterPanel);
}

int activateBeamShaderPanel(int version, GlobalFunc* globalFunc, void* instance,
                            void* /*serverData*/) {
    return activateInterface(panelRule().sayingShortServicesError(), version, globalFunc, instance,
                             beamShaderPanel);
}
