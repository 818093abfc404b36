/*
 * Wraps one host envelope handle together with the envelope handler it is made through, and ties
 * it to an "E" button on a panel. Each EnvelopeRef acquires the handler global for itself and
 * releases it in its destructor; copies and assignments duplicate the envelope into a handle of
 * their own. The button keeps its ref in the control's user data. A click edits a temporary copy
 * in the host's editor and commits it only on a non-zero answer, and takeFromButton later copies
 * the envelope from the ref a button holds.
 */
#include "library/envelope_ref.h"

#include <algorithm>
#include <stdexcept>

#include "library/boundary.h"
#include "library/panel_helpers.h"

EnvelopeRef::EnvelopeRef(GlobalFunc* gf) : gf(gf) {
    // Both failures throw, so a ref built here always holds the handler.
    if (gf == nullptr) throw std::invalid_argument("Unable to call NULL GlobalFunc pointer.");
    funcs = static_cast<EnvelopeFuncs*>(gf(envelopeHandlerGlobal, globalAcquire));
    if (funcs == nullptr) throw std::runtime_error("Unable to retrieve EnvelopeHandler.");
}

EnvelopeRef::EnvelopeRef(const EnvelopeRef& source)
    : desc(source.desc),
      ghostList(source.ghostList),
      gf(source.gf),
      userArgument(source.userArgument),
      userCallback(source.userCallback) {
    // A copy takes its own hold on the global, which its destructor releases; a source without the
    // handler leaves the copy without one, and so without an envelope.
    if (source.funcs != nullptr && gf != nullptr) {
        funcs = static_cast<EnvelopeFuncs*>(gf(envelopeHandlerGlobal, globalAcquire));
    }
    takeEnvelope(source);
}

EnvelopeRef& EnvelopeRef::operator=(const EnvelopeRef& source) {
    if (&source == this) return *this;
    desc = source.desc;
    // gf and funcs stay this ref's own, which keeps its acquire and release balanced.
    ghostList = source.ghostList;
    userArgument = source.userArgument;
    userCallback = source.userCallback;
    takeEnvelope(source);
    return *this;
}

EnvelopeRef::~EnvelopeRef() {
    clear();
    // A copy the host would not give the global to has nothing to give back.
    if (funcs != nullptr) gf(envelopeHandlerGlobal, globalRelease);
}

void EnvelopeRef::takeEnvelope(const EnvelopeRef& source) {
    if (&source == this) return;
    if (!source.hasEnvelope()) {
        clear();
        return;
    }
    if (funcs == nullptr) return;
    // An existing handle is reused and overwritten; when the host creates none, the ref stays
    // empty.
    if (handle == nullptr) handle = funcs->create(0);
    if (handle != nullptr) funcs->copy(source.handle, handle);
}

void EnvelopeRef::clear() {
    if (handle != nullptr) funcs->destroy(handle);
    handle = nullptr;
}

void EnvelopeRef::evaluateInto(double time, double* value, std::size_t channels) const {
    if (!hasEnvelope()) return;
    // The host evaluates into a buffer of hostEnvelopeMostChannels values; the caller's first
    // channels values are copied in and back out, the rest start at zero, and channels must not
    // exceed that size. With no envelope, value is left as it was.
    double all[hostEnvelopeMostChannels] = {};
    std::copy(value, value + channels, all);
    funcs->evaluate(handle, time, all);
    std::copy(all, all + channels, value);
}

void EnvelopeRef::save(const SaveStream* out) const {
    if (hasEnvelope()) funcs->save(handle, out);
}

void EnvelopeRef::load(const LoadStream* in) {
    // Any envelope held is destroyed before reading, and a ref without the handler ends empty.
    clear();
    if (funcs == nullptr) return;
    handle = funcs->create(0);
    // Handle 0 is no envelope: the host is not asked to read a block into it.
    if (handle != nullptr) funcs->load(handle, in);
}

// ---- The "E" button -----------------------------------------------------------------------------

HostControl* EnvelopeRef::makeButton(const char* label, PanelFuncs* panels, PanelId panel,
                                     HostControl* previous, int x, int y) {
    ControlDesc button{};
    button.type = descBool;
    HostControl* control =
        addControlAfter(panels, panel, boolButtonControlKind, &button, label, previous);
    if (control == nullptr) return nullptr;
    // A zero coordinate keeps the host's placement for it.
    if (x != 0) setControlInt(control, controlX, x);
    if (y != 0) setControlInt(control, controlY, y);
    // The button carries this ref, which takeFromButton reads back.
    setControlInt(control, controlUserData, reinterpret_cast<std::intptr_t>(this));
    setControlInt(control, controlEventCallback,
                  reinterpret_cast<std::intptr_t>(static_cast<ControlEventFunc*>(editEvent)));
    // The button is checked when this ref holds an envelope.
    setControlInt(control, controlValue, hasEnvelope() ? 1 : 0);
    return control;
}

void EnvelopeRef::ghost(HostControl* control) const {
    if (control != nullptr) control->draw(control, hasEnvelope() ? drawGhosted : drawNormal);
}

void EnvelopeRef::drawGhostList(int mode) const {
    if (ghostList == nullptr) return;
    for (HostControl* const* control = ghostList; *control != nullptr; ++control) {
        (*control)->draw(*control, mode);
    }
}

void EnvelopeRef::takeFromButton(HostControl* button) {
    if (button == nullptr) return;
    // An unchecked button means the envelope was removed.
    if (controlInt(button, controlValue) == 0) {
        clear();
        return;
    }
    // The ref that made the button, such as a panel's working copy, whose envelope is copied into
    // this one.
    const auto* working = reinterpret_cast<const EnvelopeRef*>(controlInt(button, controlUserData));
    if (working != nullptr) takeEnvelope(*working);
}

void EnvelopeRef::editEvent(HostControl* button, void* target) noexcept {
    guarded([&] {
        // The target is the ref to edit; a null target does nothing.
        if (target != nullptr) static_cast<EnvelopeRef*>(target)->edit(button);
    });
}

void EnvelopeRef::edit(HostControl* button) {
    // The host edits a copy, so this ref keeps its envelope until the answer is known; a ref
    // without one gets a fresh envelope to edit.
    EnvelopeRef temporary(*this);
    if (!temporary.hasEnvelope() && temporary.funcs != nullptr) {
        temporary.handle = temporary.funcs->create(0);
    }
    // Without an envelope to edit (the host gave none) the click counts as cancelled.
    const int answer = temporary.hasEnvelope() ? temporary.funcs->edit(temporary.handle, desc) : 0;
    // -1 removes the envelope, any other non-zero answer commits the edited copy, and 0 leaves the
    // ref as it was.
    if (answer == -1) {
        clear();
    } else if (answer != 0) {
        *this = temporary;
    }
    // The ghosted controls, the button's check and the user callback follow the result in every
    // case, a cancel included.
    drawGhostList(hasEnvelope() ? drawGhosted : drawNormal);
    if (button != nullptr) setControlInt(button, controlValue, hasEnvelope() ? 1 : 0);
    if (userCallback != nullptr) userCallback(button, userArgument);
}
