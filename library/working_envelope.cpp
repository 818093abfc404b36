/*
 * Lets a panel edit an effect's envelope on a working copy. The constructor copies the instance's
 * envelope, and edit works on a temporary copy of that, keeping the result only when the edit is
 * confirmed. takeInto writes back to the instance only after some edit. The button from addButton
 * shows whether an envelope exists and carries this object's address as user data, so the object
 * must stay in place while the button can send events.
 */
#include "library/working_envelope.h"

#include "library/boundary.h"
#include "library/effect_panel.h"
#include "library/panel_helpers.h"

void destroyEnvelope(EnvelopeFuncs* funcs, EnvelopeHandle& envelope) {
    if (envelope != nullptr && funcs != nullptr) funcs->destroy(envelope);
    envelope = nullptr;
}

void copyEnvelope(EnvelopeFuncs* funcs, EnvelopeHandle from, EnvelopeHandle& to) {
    if (from == nullptr) return destroyEnvelope(funcs, to);
    if (funcs == nullptr) return;
    // A missing target is created; if creation fails, nothing is copied.
    if (to == nullptr) to = funcs->create(0);
    if (to != nullptr) funcs->copy(from, to);
}

WorkingEnvelope::WorkingEnvelope(EnvelopeFuncs* funcs, EnvelopeHandle instanceEnvelope,
                                 const EnvelopeDesc* desc)
    : funcs(funcs), desc(desc) {
    copyEnvelope(funcs, instanceEnvelope, working);
}

WorkingEnvelope::~WorkingEnvelope() {
    destroyEnvelope(funcs, working);
}

void WorkingEnvelope::ghosts(HostControl* control) {
    ghostList[0] = control;
    drawGhostList();
}

void WorkingEnvelope::drawGhostList() const {
    // The list is walked up to its first null entry; its controls draw ghosted while an envelope
    // exists.
    for (HostControl* const* control = ghostList; *control != nullptr; ++control) {
        (*control)->draw(*control, exists() ? drawGhosted : drawNormal);
    }
}

HostControl* WorkingEnvelope::addButton(EffectPanel& panel, const char* label) {
    HostControl* button = panel.add(boolButtonControlKind, plainDesc(descBool), label);
    if (button == nullptr) return nullptr;
    setControlInt(button, controlValue, exists() ? 1 : 0);
    setControlInt(button, controlUserData, reinterpret_cast<std::intptr_t>(this));
    setControlInt(
        button, controlEventCallback,
        reinterpret_cast<std::intptr_t>(static_cast<ControlEventFunc*>(envelopeButtonEvent)));
    return button;
}

void WorkingEnvelope::envelopeButtonEvent(HostControl* button, void* record) noexcept {
    guarded([&] {
        if (record != nullptr) static_cast<WorkingEnvelope*>(record)->edit(button);
    });
}

void WorkingEnvelope::edit(HostControl* button) {
    EnvelopeHandle temporary = funcs != nullptr ? funcs->create(0) : nullptr;
    // Without an envelope to edit (no envelopes, or the host gave none) the click counts as
    // cancelled.
    int answer = 0;
    if (temporary != nullptr) {
        if (exists()) funcs->copy(working, temporary);
        answer = funcs->edit(temporary, desc);
    }
    // -1 removes the working envelope. 0, which is also the answer when no temporary could be
    // made, leaves it as it is. edited records either change so that takeInto acts.
    if (answer == -1) {
        destroyEnvelope(funcs, working);
        edited = true;
    } else if (answer != 0) {
        // Every answer but removed and cancelled confirms the edit.
        copyEnvelope(funcs, temporary, working);
        edited = true;
    }
    drawGhostList();
    if (button != nullptr) setControlInt(button, controlValue, exists() ? 1 : 0);
    destroyEnvelope(funcs, temporary);
}

void WorkingEnvelope::takeInto(HostControl* button, EnvelopeHandle& instanceEnvelope) const {
    if (button == nullptr || funcs == nullptr || !edited) return;
    // The button's value decides: non-zero copies the working envelope, if one exists, and zero
    // removes the instance's envelope.
    if (controlInt(button, controlValue) != 0) {
        if (exists()) copyEnvelope(funcs, working, instanceEnvelope);
    } else {
        destroyEnvelope(funcs, instanceEnvelope);
    }
}
