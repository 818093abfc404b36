// Envelopes an instance keeps as the host's raw handles rather than as EnvelopeRefs, and the "E"
// button its panel edits them with. The panel edits a working envelope of its own, a copy of the
// instance's, so Cancel leaves the instance's as it was; after OK the instance takes the working
// envelope, or loses its own when the button was switched off.
#pragma once

#include "library/host_interface.h"
#include "library/panel_services.h"

class EffectPanel;

// Both do nothing without the host's envelopes (null funcs).
// The envelope is destroyed when there is one; the handle becomes 0.
void destroyEnvelope(EnvelopeFuncs* funcs, EnvelopeHandle& envelope);
// to gets from's keys in an envelope of its own, made when it has none; a from of 0 leaves to
// without one.
void copyEnvelope(EnvelopeFuncs* funcs, EnvelopeHandle from, EnvelopeHandle& to);

// One setting's working envelope while its panel is open, and the user data of its button.
class WorkingEnvelope {
public:
    // A copy of the instance's envelope when it has one, else none; desc is the caller's, for the
    // host's editor.
    WorkingEnvelope(EnvelopeFuncs* funcs, EnvelopeHandle instanceEnvelope,
                    const EnvelopeDesc* desc);
    ~WorkingEnvelope();
    WorkingEnvelope(const WorkingEnvelope&) = delete;
    WorkingEnvelope& operator=(const WorkingEnvelope&) = delete;

    bool exists() const { return working != nullptr; }
    // The value control drawn ghosted while the working envelope exists, drawn so at once.
    void ghosts(HostControl* control);

    // A "BoolButtonControl" taken after the panel's last control, its value whether the working
    // envelope exists, its click running envelopeButtonEvent on this.
    HostControl* addButton(EffectPanel& panel, const char* label);
    // The button's event: the host's editor on a temporary copy, then its answer applied.
    static void envelopeButtonEvent(HostControl* button, void* record) noexcept;

    // After OK, by the button's value: on, the instance's envelope (made when it has none) takes
    // the working one's keys; off, it is destroyed. An envelope the user never edited stays as it
    // was, even where the host could not give the panel its working copy.
    void takeInto(HostControl* button, EnvelopeHandle& instanceEnvelope) const;

private:
    void edit(HostControl* button);
    void drawGhostList() const;

    EnvelopeFuncs* const funcs;
    const EnvelopeDesc* const desc;
    EnvelopeHandle working = nullptr;
    HostControl* ghostList[2] = {nullptr, nullptr};  // null-ended
    bool edited = false;  // an edit was confirmed or removed the envelope
};
