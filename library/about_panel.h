// The module's About panel: two logos, the module's information lines and a Help button, shown
// from the "    About    " button every effect panel ends with. It runs in the panel framework's
// own modal loop while the effect panel stays open below it.
#pragma once

#include "library/controls.h"
#include "library/panel.h"

// Each module defines these once, in a source of its own.
extern const char moduleName[];
// The date the module was built, in the compiler's form: "Jun 11 1998".
extern const char moduleBuildDate[];

// Built, run and destroyed within one showAbout; its lines are added once the host opened it.
class AboutPanel : public Panel {
public:
    AboutPanel();
    ~AboutPanel() override = default;

    int handle(int code, EventArg a, EventArg b) override;
    // The left logo takes the focus, then the lines go into the list.
    void onOpened() override;
    virtual void help();

    // Children of the panel, deleted with it; null when the panel has no host panel.
    ImageView* leftLogo = nullptr;
    ImageView* rightLogo = nullptr;
    ListBox* infoList = nullptr;
    Button* helpButton = nullptr;
};

// The host event callback of every effect panel's About button; both arguments are ignored.
void aboutButtonEvent(HostControl* control, void* data) noexcept;
// Nothing when no handler of the module was ever activated, so the module has no GlobalFunc.
void showAbout();
