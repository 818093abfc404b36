// VelaMatter's servers: the activate functions its server list names.
#pragma once

#include "library/host_interface.h"

ActivateFunc activateMetalHandler;
ActivateFunc activateMetalPanel;
ActivateFunc activateGlassHandler;
ActivateFunc activateGlassPanel;
ActivateFunc activateEdgeHandler;
ActivateFunc activateEdgePanel;
