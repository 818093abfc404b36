/*
 * Builds and runs the module's About panel. The constructor places the two logos side by side,
 * puts the list under them across both, sizes the panel around the list and then puts the Help
 * button at its lower right. The lines go into the list only in onOpened. A child notice from the
 * Help button opens the help page. showAbout makes the panel on the stack and runs it modally, so
 * the panel is destroyed when the call returns.
 */
#include "library/about_panel.h"

#include <string>

#include "library/about_logos.h"
#include "library/boundary.h"
#include "library/module_frame.h"
#include "library/panel_helpers.h"

namespace {
constexpr char helpLabel[] = "    Help    ";
constexpr char hostLine[] = "LightWave 3D/Inspire 3D Version";
constexpr char buildDatePrefix[] = "Build Date: ";
constexpr char mainHelpPage[] = "help.html";
// Rows the list shows at once.
constexpr int infoLines = 12;

Rect rectOf(Control& control) {
    Rect r;
    control.getRect(&r);
    return r;
}
}  // namespace

AboutPanel::AboutPanel() : Panel(nullptr) {
    setTitle(moduleName);
    options &= ~1u;
    if (hostPanel == nullptr) return;  // its error is already shown: nothing to place

    // Left, right, top, bottom: only left and top keep these values, and the other two are set
    // from the list below.
    Rect panel{0, 400, 0, 350};
    leftLogo = new ImageView(this, leftLogoWidth, logoHeight, leftLogoPixels());
    leftLogo->focusable = 1;
    leftLogo->moveTo(5, 5);
    const Rect left = rectOf(*leftLogo);

    rightLogo = new ImageView(this, rightLogoWidth, logoHeight, rightLogoPixels());
    rightLogo->focusable = 1;
    rightLogo->moveTo(left.right + 10, left.top);
    const Rect right = rectOf(*rightLogo);

    // As wide as both logos and the gap between them.
    infoList = new ListBox(this, infoLines, right.right - left.left + 1);
    infoList->focusable = 1;
    infoList->moveTo(left.left, left.bottom + 10);
    const Rect list = rectOf(*infoList);
    panel.right = panel.left + list.right + 4;
    // The 34 below the list leaves room for the Help button, which sits 6 above the panel's bottom
    // edge.
    panel.bottom = panel.top + list.bottom + 34;

    helpButton = new Button(this, helpLabel);
    helpButton->moveTo(panel.width() - helpButton->width() - 10,
                       panel.bottom - panel.top - helpButton->height() - 6);
    setRect(&panel);
}

int AboutPanel::handle(int code, EventArg a, EventArg b) {
    if (const int result = Panel::handle(code, a, b)) return result;
    // noticeParent sends the child as an Element pointer, so the button is compared in that same
    // form.
    if (code == evChildNotice && helpButton != nullptr &&
        a == reinterpret_cast<EventArg>(static_cast<Element*>(helpButton)) && b == evActivated) {
        help();
        return 1;
    }
    return 0;
}

void AboutPanel::help() {
    openHelp(mainHelpPage);
}

void AboutPanel::onOpened() {
    Panel::onOpened();
    setMargins();
    if (infoList == nullptr) return;
    infoList->addItem((std::string(moduleName) + " " + productVersion()).c_str());
    infoList->addItem(hostLine);
    infoList->addItem((std::string(buildDatePrefix) + moduleBuildDate).c_str());
}

void showAbout() {
    if (hostGlobalFunc == nullptr) return;
    // Handed to the panel framework before the panel is made.
    panelGlobalFunc = hostGlobalFunc;
    AboutPanel about;
    about.runModal();
}

void aboutButtonEvent(HostControl*, void*) noexcept {
    guarded([] { showAbout(); });
}
