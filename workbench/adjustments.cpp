// VelaWorkbench_Adjustments: colour adjustments of a finished frame.
#include "workbench/workbench.h"

#include "library/module_frame.h"

// ---- Activation: the only names that leave this file ------------------------------------------

int activateAdjustmentsHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler<ImageFilterHandler>(acceptsExactly(2).failedCheckAnswers(3), version, globalFunc, local, nullptr);
}

int activateAdjustmentsPanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, nullptr);
}
