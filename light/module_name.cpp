// The name the About panel shows as its title and first line, and the day this module was built.
#include "library/about_panel.h"

const char moduleName[] = "VelaLight";
const char moduleBuildDate[] = __DATE__;
