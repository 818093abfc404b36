// The VelaTools_Services Global server. Built once, linked into both modules that serve it.
#include "landscape/services.h"

#include "library/module_frame.h"

int servicesActivate(int version, GlobalFunc* /*globalFunc*/, void* local, void* /*serverData*/) {
    return activateGlobal(version, local, velaServicesGlobal, nullptr);
}
