// EnvelopeRef: one animatable setting of an instance, bound to an optional envelope of the host's
// "EnvelopeHandler". It evaluates the envelope, stores and restores it inside the instance's
// settings block, copies it with the instance, and offers the "E" button that opens the host's
// envelope editor. A setting without an envelope keeps its constant value; the effects test
// hasEnvelope() themselves.
//
// Panel protocol: the panel works on a copy of the instance's EnvelopeRef, gives the copy the
// description, ghost list and callback, ghosts the value controls through it and makes its button
// with makeButton. After OK the instance's EnvelopeRef calls takeFromButton, which takes the
// envelope alone; the working copy goes after OK and after Cancel alike, so Cancel leaves the
// instance's envelope as it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/host_interface.h"
#include "library/panel_services.h"

class EnvelopeRef {
public:
    // Run after every edit through the button, with the user argument.
    using UserCallback = void(HostControl* button, std::intptr_t argument);

    // Acquires "EnvelopeHandler" (use 1) for the life of the object. Throws std::invalid_argument
    // for a null gf and std::runtime_error when the host has no envelopes.
    explicit EnvelopeRef(GlobalFunc* gf);
    // A copy with its own acquisition and its own envelope; when the host will not give the
    // global again, the copy has neither.
    EnvelopeRef(const EnvelopeRef& source);
    // Takes the source's envelope (as a copy of its own) and its panel fields; keeps funcs and gf.
    EnvelopeRef& operator=(const EnvelopeRef& source);
    ~EnvelopeRef();

    bool hasEnvelope() const { return handle != nullptr; }
    void clear();

    // One double per channel into the value, as many as the value has: an envelope that a
    // damaged block or a careless edit gave more channels than its value has writes no further
    // than the value, and one with fewer leaves the value's other channels as they were. Without
    // an envelope the value is left untouched.
    template <std::size_t channels>
    void evaluate(double time, double (&value)[channels]) const {
        static_assert(channels <= hostEnvelopeMostChannels, "more channels than an envelope holds");
        evaluateInto(time, value, channels);
    }
    void evaluate(double time, double& value) const { evaluateInto(time, &value, 1); }
    // The envelope's block; nothing without an envelope.
    void save(const SaveStream* out) const;
    // Replaces any envelope by one read from the stream. Callers call it only when the block's
    // envelope-present flag was 1.
    void load(const LoadStream* in);
    // A block's envelope as its envelope-present flag says: loaded when the flag is set, else
    // none.
    void loadWhen(bool present, const LoadStream* in) {
        if (present) {
            load(in);
        } else {
            clear();
        }
    }

    // ---- The "E" button ------------------------------------------------------------------------

    // The panel's description for the editor, and the null-ended value controls drawn ghosted
    // while an envelope exists. Both stay the caller's.
    void setDesc(const EnvelopeDesc* description) { desc = description; }
    void setGhostList(HostControl* const* controls) { ghostList = controls; }
    void setUserCallback(UserCallback* callback, std::intptr_t argument) {
        userCallback = callback;
        userArgument = argument;
    }

    // A "BoolButtonControl" labelled label, taken as the control after previous, placed at x
    // and y where they are non-zero, whose click runs editEvent on this object and whose value
    // says whether an envelope exists. Null when the panel gives no control.
    HostControl* makeButton(const char* label, PanelFuncs* panels, PanelId panel,
                            HostControl* previous, int x, int y);
    // Drawn ghosted while an envelope exists, else normally.
    void ghost(HostControl* control) const;
    // After OK: the envelope of the EnvelopeRef behind the button when its value is 1, none when
    // it is 0. Only the envelope comes over: the description, ghost list and callback belong to
    // the closed panel.
    void takeFromButton(HostControl* button);
    // The button's event: the editor on a temporary copy of target, then the answer applied.
    static void editEvent(HostControl* button, void* target) noexcept;

private:
    // Room for every channel a host's envelope holds: the most a host keeps, more than any value
    // has.
    static constexpr std::size_t hostEnvelopeMostChannels = 16;

    void evaluateInto(double time, double* value, std::size_t channels) const;
    void takeEnvelope(const EnvelopeRef& source);
    void drawGhostList(int mode) const;
    void edit(HostControl* button);

    EnvelopeFuncs* funcs = nullptr;  // non-null only while acquired
    EnvelopeHandle handle = nullptr;
    const EnvelopeDesc* desc = nullptr;
    HostControl* const* ghostList = nullptr;
    GlobalFunc* gf = nullptr;
    std::intptr_t userArgument = 0;
    UserCallback* userCallback = nullptr;
};
