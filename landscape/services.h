// The servers the landscape and water modules both register, built once from the same code.
#pragma once

#include "library/host_interface.h"

ActivateFunc servicesActivate;
ActivateFunc stainActivate;
ActivateFunc stainPanelActivate;

// The Stain's description names the module that serves it; each module defines it.
extern const char stainDescriptionText[];
