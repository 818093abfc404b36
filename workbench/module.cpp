// VelaWorkbench: the whole module, in the order the host lists it.
#include "library/module_frame.h"
#include "library/platform/export.h"
#include "workbench/workbench.h"

namespace {
const ServerRecord servers[] = {
    {imageFilterHandlerClass, "VelaWorkbench_BumpCapture", activateBumpCaptureHandler},
    {imageFilterInterfaceClass, "VelaWorkbench_BumpCapture", activateBumpCapturePanel},
    {imageFilterHandlerClass, "VelaWorkbench_Adjustments", activateAdjustmentsHandler},
    {imageFilterInterfaceClass, "VelaWorkbench_Adjustments", activateAdjustmentsPanel},
    {shaderHandlerClass, "VelaWorkbench_WrapAround", activateWrapAroundHandler},
    {shaderInterfaceClass, "VelaWorkbench_WrapAround", activateWrapAroundPanel},
    {shaderHandlerClass, "VelaWorkbench_Distortion", activateDistortionHandler},
    {shaderInterfaceClass, "VelaWorkbench_Distortion", activateDistortionPanel},
    {nullptr, nullptr, nullptr}};
}  // namespace

// The host looks this name up; the leading underscore is its choice, not ours.
extern "C" VELA_EXPORT const ModuleDescriptor _mod_descrip = moduleDescriptor(servers);
