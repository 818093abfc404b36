// VelaWorkbench's servers: the activate functions its server list names.
#pragma once

#include "library/host_interface.h"

ActivateFunc activateBumpCaptureHandler;
ActivateFunc activateBumpCapturePanel;
ActivateFunc activateAdjustmentsHandler;
ActivateFunc activateAdjustmentsPanel;
ActivateFunc activateWrapAroundHandler;
ActivateFunc activateWrapAroundPanel;
ActivateFunc activateDistortionHandler;
ActivateFunc activateDistortionPanel;
