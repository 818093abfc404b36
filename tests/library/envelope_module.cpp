// A module of the tests' own: one colour setting bound to an EnvelopeRef, with the settings block
// and the panel protocol an effect uses, so EnvelopeRef is tested as an effect uses it.
#include <cstdint>
#include <new>

#include "library/boundary.h"
#include "library/envelope_ref.h"
#include "library/module_frame.h"
#include "library/platform/export.h"
#include "library/settings_io.h"
#include "tests/library/envelope_module.h"

namespace {
// ---- Instance record ----------------------------------------------------------------------------
struct ColourInstance {
    explicit ColourInstance(GlobalFunc* gf) : colour(gf) {}
    EnvelopeRef colour;
    // Start at the constant colour; newTime overwrites only the channels the envelope has, so the
    // others keep these values.
    double values[3] = {envelopeShaderConstant[0], envelopeShaderConstant[1],
                        envelopeShaderConstant[2]};
};
ColourInstance& colourInstance(void* instance) {
    return *static_cast<ColourInstance*>(instance);
}

// ---- Settings block: the envelope-present flag, then the envelope's own block -------------------
int save(void* instance, const SaveStream* out) {
    // Writes the presence flag first (a word in binary, a line in text), then the envelope's own
    // block; load reads them in that order. Without an envelope, only the flag is written.
    return guarded(0, [&] {
        const EnvelopeRef& colour = colourInstance(instance).colour;
        if (out->mode == streamBinary) {
            writeWord(colour.hasEnvelope() ? 1 : 0, out);
        } else {
            LineWriter line(out);
            line << colour.hasEnvelope();
            line.send(256);
        }
        colour.save(out);
        return 0;
    });
}

int load(void* instance, const LoadStream* in) {
    return guarded(0, [&] {
        // Stays 0 if the stream gives nothing, so no envelope block is then read.
        short present = 0;
        if (in->mode == streamBinary) {
            present = static_cast<short>(readInt(in));
        } else {
            LineReader(in).next(256) >> present;
        }
        // Only a flag of exactly 1 reads the envelope block; any other value leaves the instance's
        // envelope untouched.
        if (present == 1) colourInstance(instance).colour.load(in);
        return 0;
    });
}

// ---- Callbacks and their table ------------------------------------------------------------------
void* create() {
    // guarded answers nullptr if construction throws; the tests expect that when the host lacks
    // the envelope global.
    return guarded<void*>(nullptr, [] { return new ColourInstance(hostGlobalFunc); });
}
void destroy(void* instance) {
    guarded([&] { delete static_cast<ColourInstance*>(instance); });
}
int copy(void* from, void* to) {
    return guarded(0, [&] {
        // EnvelopeRef assignment gives the target its own envelope, or clears the target's when
        // the source has none.
        colourInstance(to).colour = colourInstance(from).colour;
        return 0;
    });
}
int newTime(void* instance, int /*frame*/, double time) {
    return guarded(0, [&] {
        ColourInstance& colour = colourInstance(instance);
        // Caches the colour for this time; evaluate below only reads the cache, so newTime must
        // run before evaluate is asked for that time.
        colour.colour.evaluate(time, colour.values);
        return 0;
    });
}
void evaluate(void* instance, ShadingSample* sample) {
    const ColourInstance& colour = colourInstance(instance);
    for (int c = 0; c < 3; ++c) sample->color[c] = colour.values[c];
}
int flags(void*) {
    return shaderColor;
}
const char* description(void*) {
    return "VelaTest Envelope";
}

const ShaderHandler callbacks{create,        destroy, copy,     load,  save,       nullCallback,
                              emptyFunction, newTime, evaluate, flags, description};

// ---- Panel: a working copy, the "E" button, the envelope taken on OK ----------------------------
void announceEdit(HostControl* /*button*/, std::intptr_t messages) {
    // The message table comes back from the integer user data set in colourPanel.
    reinterpret_cast<MessageFuncs*>(messages)->warning(envelopeEditedWarning, nullptr);
}

int colourPanel(GlobalFunc*, PanelFuncs* panels, MessageFuncs* messages, void* instance) {
    ColourInstance& colour = colourInstance(instance);
    // Edits go to this copy, so a cancelled panel leaves the instance's envelope as it was.
    EnvelopeRef working(colour.colour);
    const PanelId panel = panels->create("VelaTest Envelope v1.0", nullptr);
    ControlDesc vector{};
    vector.type = descVector;
    HostControl* value = panels->addControl(panel, fvecControlKind, &vector, "Colour");
    // The ghost list ends at nullptr.
    HostControl* const ghostList[] = {value, nullptr};
    const EnvelopeDesc desc{panels,
                            envelopeEditorTitle,
                            {{"Red", 0, 1}, {"Green", 0, 1}, {"Blue", 0, 1}, {nullptr, 0, 0}}};
    working.setDesc(&desc);
    working.setGhostList(ghostList);
    // The edit callback is set only when the setting has no envelope yet, so later panels send no
    // warning.
    if (!colour.colour.hasEnvelope()) {
        working.setUserCallback(announceEdit, reinterpret_cast<std::intptr_t>(messages));
    }
    working.ghost(value);
    // An x and y of 0 leave the button where the host places it.
    HostControl* button = working.makeButton("E", panels, panel, value, 0, 0);
    // A nonzero answer from the blocking open is OK: only then does the instance take the button's
    // envelope.
    if (panels->open(panel, panelOpenBlocking) != 0) colour.colour.takeFromButton(button);
    // The panel is destroyed whether the user pressed OK or Cancel.
    panels->destroy(panel);
    return activateOK;
}

// ---- Activation ---------------------------------------------------------------------------------
int activateColourHandler(int version, GlobalFunc* globalFunc, void* local, void*) {
    // The handler accepts interface version 2 only.
    return activateHandler(acceptsExactly(2), version, globalFunc, local, &callbacks);
}
int activateColourPanel(int version, GlobalFunc* globalFunc, void* instance, void*) {
    return activateInterface(panelRule(), version, globalFunc, instance, colourPanel);
}

// The all-null record ends the server list.
const ServerRecord servers[] = {{shaderHandlerClass, envelopeShaderName, activateColourHandler},
                                {shaderInterfaceClass, envelopeShaderName, activateColourPanel},
                                {nullptr, nullptr, nullptr}};
}  // namespace

extern "C" VELA_EXPORT const ModuleDescriptor _mod_descrip = moduleDescriptor(servers);
