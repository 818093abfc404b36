// A module whose descriptor carries a wrong sync word: the loader must refuse it by name.
#include "library/module_frame.h"
#include "library/platform/export.h"

namespace {
const ServerRecord servers[] = {{nullptr, nullptr, nullptr}};
}

extern "C" VELA_EXPORT const ModuleDescriptor _mod_descrip = {
    0x19941204, moduleDescriptorVersion, moduleMachineCode, moduleStartup, emptyFunction<>,
    servers};
