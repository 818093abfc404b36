// VelaMatter: the whole module, in the order the host lists it.
#include "library/module_frame.h"
#include "library/platform/export.h"
#include "matter/matter.h"

namespace {
const ServerRecord servers[] = {
    {shaderHandlerClass, "VelaMatter_Metal", activateMetalHandler},
    {shaderInterfaceClass, "VelaMatter_Metal", activateMetalPanel},
    {shaderHandlerClass, "VelaMatter_Glass", activateGlassHandler},
    {shaderInterfaceClass, "VelaMatter_Glass", activateGlassPanel},
    {shaderHandlerClass, "VelaMatter_Edge", activateEdgeHandler},
    {shaderInterfaceClass, "VelaMatter_Edge", activateEdgePanel},
    {nullptr, nullptr, nullptr}};
}  // namespace

// The host looks this name up; the leading underscore is its choice, not ours.
extern "C" VELA_EXPORT const ModuleDescriptor _mod_descrip = moduleDescriptor(servers);
