// VelaWater: the whole module, in the order the host lists it.
#include "landscape/services.h"
#include "library/module_frame.h"
#include "library/platform/export.h"
#include "water/water.h"

// The stain's description text, kept at file scope beside the table that registers the stain's
// handler and panel under the VelaTools_Stain name.
const char stainDescriptionText[] = "VelaWater Stain";

namespace {
// Each row pairs a server class and name with the function that activates it, and each handler row
// is followed by an interface row of the same name. One panel serves two handlers:
// activateOceanPanel for both the ocean displacement and the ocean shader, activateSubmergePanel
// for both the submerge filter and the submerge shader. The all-null row stays last, so new rows
// go before it.
const ServerRecord servers[] = {
    {displacementHandlerClass, "VelaWater_Ocean", activateOceanDisplacementHandler},
    {displacementInterfaceClass, "VelaWater_Ocean", activateOceanPanel},
    {pixelFilterHandlerClass, "VelaWater_Submerge", activateSubmergeFilterHandler},
    {pixelFilterInterfaceClass, "VelaWater_Submerge", activateSubmergePanel},
    {shaderHandlerClass, "VelaWater_Wet", activateWetHandler},
    {shaderInterfaceClass, "VelaWater_Wet", activateWetPanel},
    {shaderHandlerClass, "VelaWater_Dry", activateDryHandler},
    {shaderInterfaceClass, "VelaWater_Dry", activateDryPanel},
    {shaderHandlerClass, "VelaWater_WaterSurface", activateWaterSurfaceHandler},
    {shaderInterfaceClass, "VelaWater_WaterSurface", activateWaterSurfacePanel},
    {shaderHandlerClass, "VelaWater_Ocean", activateOceanShaderHandler},
    {shaderInterfaceClass, "VelaWater_Ocean", activateOceanPanel},
    {shaderHandlerClass, "VelaWater_Submerge", activateSubmergeShaderHandler},
    {shaderInterfaceClass, "VelaWater_Submerge", activateSubmergePanel},
    {globalClass, "VelaTools_Services", servicesActivate},
    {shaderHandlerClass, "VelaTools_Stain", stainActivate},
    {shaderInterfaceClass, "VelaTools_Stain", stainPanelActivate},
    {nullptr, nullptr, nullptr}};
}  // namespace

// The host looks this name up; the leading underscore is its choice, not ours.
extern "C" VELA_EXPORT const ModuleDescriptor _mod_descrip = moduleDescriptor(servers);
