// VelaLandscape: the whole module, in the order the host lists it.
#include "landscape/landscape.h"
#include "landscape/services.h"
#include "library/module_frame.h"
#include "library/platform/export.h"

const char stainDescriptionText[] = "VelaLandscape Stain";

namespace {
const ServerRecord servers[] = {
    {pixelFilterHandlerClass, "VelaLandscape_Mist", activateMistFilterHandler},
    {pixelFilterInterfaceClass, "VelaLandscape_Mist", activateMistPanel},
    {shaderHandlerClass, "VelaLandscape_Mist", activateMistShaderHandler},
    {shaderInterfaceClass, "VelaLandscape_Mist", activateMistPanel},
    {shaderHandlerClass, "VelaLandscape_Facade", activateFacadeHandler},
    {shaderInterfaceClass, "VelaLandscape_Facade", activateFacadePanel},
    {shaderHandlerClass, "VelaLandscape_Landscape", activateLandscapeHandler},
    {shaderInterfaceClass, "VelaLandscape_Landscape", activateLandscapePanel},
    {globalClass, "VelaTools_Services", servicesActivate},
    {shaderHandlerClass, "VelaTools_Stain", stainActivate},
    {shaderInterfaceClass, "VelaTools_Stain", stainPanelActivate},
    {nullptr, nullptr, nullptr}};
}  // namespace

// The host looks this name up; the leading underscore is its choice, not ours.
extern "C" VELA_EXPORT const ModuleDescriptor _mod_descrip = moduleDescriptor(servers);
