// VelaWater's own servers: the activate functions its server list names.
#pragma once

#include "library/host_interface.h"

// Every server is declared with the one ActivateFunc type, so all their activate functions share
// the signature the host calls.
ActivateFunc activateOceanDisplacementHandler;
ActivateFunc activateOceanShaderHandler;
ActivateFunc activateOceanPanel;
ActivateFunc activateSubmergeFilterHandler;
ActivateFunc activateSubmergeShaderHandler;
ActivateFunc activateSubmergePanel;
ActivateFunc activateWetHandler;
ActivateFunc activateWetPanel;
ActivateFunc activateDryHandler;
ActivateFunc activateDryPanel;
ActivateFunc activateWaterSurfaceHandler;
ActivateFunc activateWaterSurfacePanel;
