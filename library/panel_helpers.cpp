/*
 * Every int a control's tag holds is read and written through one shared int-typed record, and
 * every other function here builds on that pair. The placement functions read and set x and y. The
 * divider callbacks ask the control for its panel and panel services through tags 17 and 18, then
 * draw a border line. The help launcher joins the host's content directory with a help folder and
 * page, and hands the path to the platform's document opener.
 */
#include "library/panel_helpers.h"

#include <string>
#include <string_view>

#include "library/boundary.h"
#include "library/module_frame.h"
#include "library/platform/platform.h"

namespace {
// The module-wide int record; its type word is set once.
ControlValue intRecord = [] {
    // The type word is written once here; controlInt and setControlInt only rewrite the value
    // field afterwards.
    ControlValue value{};
    value.intValue = {valueInt, 0};
    return value;
}();
}  // namespace

std::intptr_t controlInt(HostControl* control, int tag) {
    // Zeroed first, so a tag the host leaves unfilled reads as 0 rather than the last value passed
    // through the record.
    intRecord.intValue.value = 0;
    control->get(control, tag, &intRecord);
    return intRecord.intValue.value;
}

void setControlInt(HostControl* control, int tag, std::intptr_t value) {
    intRecord.intValue.value = value;
    control->set(control, tag, &intRecord);
}

HostControl* addControlAfter(PanelFuncs* panels, PanelId panel, const char* kind, ControlDesc* desc,
                             const char* label, HostControl* previous) {
    HostControl* added = panels->addControl(panel, kind, desc, label);
    // With a null previous, nextControl answers the panel's first control.
    HostControl* control = panels->nextControl(panel, previous);
    return control != nullptr ? control : added;
}

PanelId controlPanel(HostControl* control) {
    // Tag 17 carries the panel handle as a pointer-sized int, which is cast back here.
    return reinterpret_cast<PanelId>(controlInt(control, controlPanelHandle));
}

PanelFuncs* controlPanelFuncs(HostControl* control) {
    return reinterpret_cast<PanelFuncs*>(controlInt(control, controlPanelServices));
}

// ---- Placement ---------------------------------------------------------------------------------

void moveControlTo(HostControl* control, int x, int y) {
    if (control == nullptr) return;
    setControlInt(control, controlX, x);
    if (y != 0) setControlInt(control, controlY, y);
}

void placeControl(HostControl* control, int x, int y) {
    if (control == nullptr) return;
    if (x > 0) setControlInt(control, controlX, x);
    if (y > 0) setControlInt(control, controlY, y);
}

void moveControlBy(HostControl* control, int dx, int dy) {
    if (control == nullptr) return;
    const auto x = static_cast<int>(controlInt(control, controlX));
    // Both coordinates are read before either is set. With x 10, dx 5, y 3 and dy -3, x becomes 15
    // and y stays 3, because 0 is never written.
    const auto y = static_cast<int>(controlInt(control, controlY));
    setControlInt(control, controlX, x + dx);
    if (y + dy != 0) setControlInt(control, controlY, y + dy);
}

void offsetControl(HostControl* control, int dx, int dy) {
    if (control == nullptr) return;
    const auto x = static_cast<int>(controlInt(control, controlX));
    const auto y = static_cast<int>(controlInt(control, controlY));
    // With x 4 and dx -4, the sum 0 is not above 0, so x stays 4.
    if (x + dx > 0) setControlInt(control, controlX, x + dx);
    if (y + dy >= 1) setControlInt(control, controlY, y + dy);
}

void alignControl(HostControl* control, int column, int y) {
    if (control == nullptr) return;
    const auto labelWidth = static_cast<int>(controlInt(control, controlLabelWidth));
    // With column 100 and a label width of 40, x becomes 60, so the field itself starts at column
    // 100.
    setControlInt(control, controlX, column - labelWidth);
    if (y != 0) setControlInt(control, controlY, y);
}

// ---- Divider lines -----------------------------------------------------------------------------

namespace {
void setDrawAndData(HostControl* control, ControlDrawFunc* draw, void* data, bool dataFirst) {
    if (control == nullptr) return;
    const auto setData = [&] {
        // A null data is not written, so the control keeps whatever user data it had.
        if (data != nullptr)
            setControlInt(control, controlUserData, reinterpret_cast<std::intptr_t>(data));
    };
    // The only difference between the two public setters is the order of these two host calls.
    if (dataFirst) setData();
    setControlInt(control, controlDrawCallback, reinterpret_cast<std::intptr_t>(draw));
    if (!dataFirst) setData();
}

void drawLineAbove(HostControl* control, bool aboveTheFirstToo) {
    if (control == nullptr) return;
    PanelFuncs* panels = controlPanelFuncs(control);
    const PanelId panel = controlPanel(control);
    if (panels == nullptr) return;
    // nextControl with null answers the first control; the divider is skipped there unless
    // aboveTheFirstToo is set.
    if (!aboveTheFirstToo && panels->nextControl(panel, nullptr) == control) return;
    const auto y = static_cast<int>(controlInt(control, controlY));
    int width = 0;
    panels->get(panel, panelWidth, &width);
    // With a panel width of 300 and a control at y 40, this draws a line at x 5, y 39 that is 290
    // wide.
    panels->drawFuncs->border(panel, 1, 5, y - 1, width - 10, 0);
}
}  // namespace

void setControlDraw(HostControl* control, ControlDrawFunc* draw, void* data) {
    setDrawAndData(control, draw, data, true);
}

void setUserDraw(HostControl* control, ControlDrawFunc* draw, void* data) {
    setDrawAndData(control, draw, data, false);
}

void drawDividerAbove(HostControl* control, void*, int) noexcept {
    guarded([&] { drawLineAbove(control, false); });
}

void drawDivider(HostControl* control, void*, int) noexcept {
    guarded([&] { drawLineAbove(control, true); });
}

// ---- Help --------------------------------------------------------------------------------------

namespace {
constexpr char pageFolder[] = "OnlineDocs\\VelaTools\\helpfiles\\";
constexpr char mainFolder[] = "OnlineDocs\\VelaTools\\";
constexpr char mainPage[] = "help.html";
constexpr char fallbackBase[] = "\\NewTek";
constexpr char missingHelpError[] = "Unable to locate help file: '%s'.";
// What the host's shell is handed at most; the base comes from the host, so a path is built to
// its length and refused beyond this rather than cut.
constexpr std::size_t longestPath = 511;

std::string contentDirectory() {
    // Hosts at version 2 or below are never asked for Directory Info.
    if (hostVersion <= 2 || hostGlobalFunc == nullptr) return fallbackBase;
    auto* directory =
        reinterpret_cast<DirectoryInfoFunc*>(hostGlobalFunc(directoryInfoGlobal, globalTransient));
    // A missing directory function and a null answer both fall back to the fixed base.
    const char* base = directory != nullptr ? directory(contentDirectoryKind) : nullptr;
    return base != nullptr ? base : fallbackBase;
}

void reportMissing(const std::string& path) {
    if (hostGlobalFunc == nullptr) return;
    auto* messages =
        static_cast<MessageFuncs*>(hostGlobalFunc(infoMessagesGlobal, globalTransient));
    if (messages == nullptr) return;
    const std::string_view format = missingHelpError;
    const std::size_t at = format.find("%s");
    // The path is spliced in place of "%s" rather than formatted, so a '%' in the path stays
    // literal.
    std::string text(format.substr(0, at));
    text += path;
    text += format.substr(at + 2);
    messages->error(text.c_str(), nullptr);
}
}  // namespace

void openHelp(const char* page) {
    guarded([&] {
        std::string path = contentDirectory();
        // A separator is added unless the base already ends with one. For example, "\NewTek"
        // becomes "\NewTek\OnlineDocs\VelaTools\help.html" for a null page.
        if (path.empty() || path.back() != '\\') path += '\\';
        path += page != nullptr ? pageFolder : mainFolder;
        path += page != nullptr ? page : mainPage;
        // The length test comes first, so an overlong path never reaches openDocument; it is
        // reported the same way as a failed open.
        if (path.size() > longestPath || !platform::openDocument(path.c_str())) reportMissing(path);
    });
}

void helpButtonEvent(HostControl*, void* data) noexcept {
    // A null user data opens the main help page.
    openHelp(static_cast<const char*>(data));
}

const char* productVersion() {
    return "v1.0";
}
