// TEMPORARY STUB until the About panel lands on main: do not land.
#pragma once
#include "library/panel_services.h"
void aboutButtonEvent(HostControl* control, void* data);
