// VelaLight's servers: the activate functions its server list names.
#pragma once

#include "library/host_interface.h"

// Declared in handler-then-panel pairs; each pair serves one server name in module.cpp's server
// list, which takes these addresses.
ActivateFunc activateNightHandler;
ActivateFunc activateNightPanel;
ActivateFunc activateGlareHandler;
ActivateFunc activateGlarePanel;
ActivateFunc activateBeamFilterHandler;
ActivateFunc activateBeamFilterPanel;
ActivateFunc activateTranslucencyHandler;
ActivateFunc activateTranslucencyPanel;
ActivateFunc activateGlowHandler;
ActivateFunc activateGlowPanel;
ActivateFunc activateBeamShaderHandler;
ActivateFunc activateBeamShaderPanel;
// Accepts only version 2; the panel below edits this handler's instance settings through
// illuminationSettings.
ActivateFunc activateIlluminationHandler;
ActivateFunc activateIlluminationPanel;
