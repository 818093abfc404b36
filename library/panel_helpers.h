// What the effect panels do with host controls beside building them: finding a control's panel,
// placing and aligning controls, a divider line drawn by a control, the Help button and the help
// launcher, and the version text that ends every panel title.
//
// Int values pass through one module-wide int-typed ControlValue that these functions share, so
// none of them is re-entrant; the host runs one panel at a time.
#pragma once

#include <cstdint>

#include "library/panel_services.h"

// ---- Control values through the shared int record ----------------------------------------------

std::intptr_t controlInt(HostControl* control, int tag);
void setControlInt(HostControl* control, int tag, std::intptr_t value);

// ---- Adding a control --------------------------------------------------------------------------

// Adds a control and takes it, as the panels do, as the control after previous (nextControl);
// the added one itself when the panel names no control after previous. Null when neither is.
HostControl* addControlAfter(PanelFuncs* panels, PanelId panel, const char* kind, ControlDesc* desc,
                             const char* label, HostControl* previous);

// ---- Control queries ---------------------------------------------------------------------------

PanelId controlPanel(HostControl* control);
PanelFuncs* controlPanelFuncs(HostControl* control);

// ---- Placement: x is tag 0, y tag 1 ------------------------------------------------------------

// Nothing for a null control. x is set; y only when it is not 0.
void moveControlTo(HostControl* control, int x, int y);
// Nothing for a null control. Each is set only when above 0.
void placeControl(HostControl* control, int x, int y);
// x becomes x + dx; y becomes y + dy only when that is not 0.
void moveControlBy(HostControl* control, int dx, int dy);
// x becomes x + dx only when that is above 0, y becomes y + dy only when that is 1 or more.
void offsetControl(HostControl* control, int dx, int dy);
// Nothing for a null control. The field starts at column: x = column - the label width; y is set
// only when it is not 0.
void alignControl(HostControl* control, int column, int y);

// ---- Divider lines -----------------------------------------------------------------------------

// The user data (tag 16) first when it is not 0, then the draw callback (tag 13).
void setControlDraw(HostControl* control, ControlDrawFunc* draw, void* data);
// The landscape panels' twin: the draw callback first, then the user data when it is not 0.
void setUserDraw(HostControl* control, ControlDrawFunc* draw, void* data);

// Draw callbacks: a line across the panel just above the control, border(panel, 1, 5, y - 1,
// panel width - 10, 0). drawDividerAbove draws nothing above the panel's first control; its
// landscape twin drawDivider draws there too.
void drawDividerAbove(HostControl* control, void* data, int mode) noexcept;
void drawDivider(HostControl* control, void* data, int mode) noexcept;

// ---- Help --------------------------------------------------------------------------------------

// The Help button's event: its user data is the page name ("ref_night.html").
void helpButtonEvent(HostControl* control, void* data) noexcept;

// Opens a help page with the program the system associates with it: page under
// "OnlineDocs\VelaTools\helpfiles\", or "help.html" under "OnlineDocs\VelaTools\" for a null page,
// in the host's content directory ("Directory Info" for "Content", asked only of a host that
// offered a version above 2) or else in "\NewTek". A page that cannot be opened, or a path longer
// than 511 characters, which is not handed to the shell at all, gives the error "Unable to locate
// help file: '<path>'." through "Info Messages", when the host has it.
void openHelp(const char* page);

// Every panel title is the effect's display name, a blank and this.
const char* productVersion();
