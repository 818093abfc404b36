// VelaLight: the whole module, in the order the host lists it.
#include "library/module_frame.h"
#include "library/platform/export.h"
#include "light/light.h"

namespace {
const ServerRecord servers[] = {
    {imageFilterHandlerClass, "VelaLight_Night", activateNightHandler},
    {imageFilterInterfaceClass, "VelaLight_Night", activateNightPanel},
    {imageFilterHandlerClass, "VelaLight_Glare", activateGlareHandler},
    {imageFilterInterfaceClass, "VelaLight_Glare", activateGlarePanel},
    {pixelFilterHandlerClass, "VelaLight_Beam", activateBeamFilterHandler},
    {pixelFilterInterfaceClass, "VelaLight_Beam", activateBeamFilterPanel},
    {shaderHandlerClass, "VelaLight_Translucency", activateTranslucencyHandler},
    {shaderInterfaceClass, "VelaLight_Translucency", activateTranslucencyPanel},
    {shaderHandlerClass, "VelaLight_Glow", activateGlowHandler},
    {shaderInterfaceClass, "VelaLight_Glow", activateGlowPanel},
    {shaderHandlerClass, "VelaLight_Beam", activateBeamShaderHandler},
    {shaderInterfaceClass, "VelaLight_Beam", activateBeamShaderPanel},
    {shaderHandlerClass, "VelaLight_Illumination", activateIlluminationHandler},
    {shaderInterfaceClass, "VelaLight_Illumination", activateIlluminationPanel},
    {nullptr, nullptr, nullptr}};
}  // namespace

// The host looks this name up; the leading underscore is its choice, not ours.
extern "C" VELA_EXPORT const ModuleDescriptor _mod_descrip = moduleDescriptor(servers);
