// VelaLandscape's own servers: the activate functions its server list names.
#pragma once

#include "library/host_interface.h"

ActivateFunc activateMistFilterHandler;
ActivateFunc activateMistShaderHandler;
ActivateFunc activateMistPanel;
ActivateFunc activateFacadeHandler;
ActivateFunc activateFacadePanel;
ActivateFunc activateLandscapeHandler;
ActivateFunc activateLandscapePanel;
