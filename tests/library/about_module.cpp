// A module of the tests' own for the About panel, built once per deliverable with that module's
// name source: a handler that keeps nothing, and one interface whose panel holds only the
// "    About    " button every effect panel ends with.
#include "library/about_panel.h"
#include "library/boundary.h"
#include "library/module_frame.h"
#include "library/platform/export.h"

namespace {
// An empty type, so each instance create hands out is one heap object with no state; destroy must
// get back only pointers made here, since it deletes them as Nothing.
struct Nothing {};

void* create() {
    // The allocation runs inside guarded, with nullptr as the other value given to it.
    return guarded<void*>(nullptr, [] { return new Nothing; });
}
void destroy(void* instance) {
    delete static_cast<Nothing*>(instance);
}
// The instance is ignored, so every instance gives the same text.
const char* description(void*) {
    return "About Test";
}

// An aggregate filled by position, so the entries must follow the field order of
// ImageFilterHandler; apart from create, destroy and description, every slot is a no-op
// placeholder of the signature shown.
const ImageFilterHandler callbacks = {create,
                                      destroy,
                                      nullCallback<void*, void*>,
                                      nullCallback<void*, const LoadStream*>,
                                      nullCallback<void*, const SaveStream*>,
                                      emptyFunction<void*, const FilterFrame*>,
                                      nullCallback<void*>,
                                      description};

int activateAboutHandler(int version, GlobalFunc* globalFunc, void* local, void*) {
    // Only version 2 is accepted, as acceptsExactly(2) states.
    return activateHandler(acceptsExactly(2), version, globalFunc, local, &callbacks);
}

int aboutTestPanel(GlobalFunc*, PanelFuncs* panels, MessageFuncs*, void*) {
    PanelId panel = panels->create("About Test", nullptr);
    // A panel that cannot be made still answers activateOK, so the outer panel then shows nothing
    // and reports no failure.
    if (panel == nullptr) return activateOK;
    ControlDesc button{};
    button.type = descPlain;
    if (HostControl* about =
            panels->addControl(panel, buttonControlKind, &button, "    About    ")) {
        ControlValue value{};
        // The event callback is passed as an integer value, so the function's address is cast to
        // std::intptr_t.
        value.intValue = {valueInt, reinterpret_cast<std::intptr_t>(&aboutButtonEvent)};
        about->set(about, controlEventCallback, &value);
        value.intValue = {valueInt, 0};
        about->set(about, controlUserData, &value);
    }
    // A blocking open returns only once the panel is closed, so any About panel the button opens
    // runs inside this call, and the panel is destroyed after it.
    panels->open(panel, panelOpenBlocking);
    panels->destroy(panel);
    return activateOK;
}

int activateAboutPanel(int version, GlobalFunc* globalFunc, void* instance, void*) {
    return activateInterface(panelRule(), version, globalFunc, instance, aboutTestPanel);
}

// Both servers share one name under different classes; the all-null row ends the table.
const ServerRecord servers[] = {{"ImageFilterHandler", "VelaTest_About", activateAboutHandler},
                                {"ImageFilterInterface", "VelaTest_About", activateAboutPanel},
                                {nullptr, nullptr, nullptr}};
}  // namespace

// extern "C" keeps the descriptor's name unmangled, so it can be found by that exact name.
extern "C" VELA_EXPORT const ModuleDescriptor _mod_descrip = moduleDescriptor(servers);
