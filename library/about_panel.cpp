// TEMPORARY STUB until the About panel lands on main: do not land.
#include "library/about_panel.h"
void aboutButtonEvent(HostControl*, void*) {}
