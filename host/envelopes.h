// The stand-in host's "EnvelopeHandler": keyframed envelopes of one or more channels, each channel
// a list of (time, value) keys, linear between keys and constant outside them.
//
// Handles are numbers that are never reused, so a module's use of a destroyed envelope is seen
// rather than landing in a newer one. Every misuse is logged as an error a test can read: an
// unknown or destroyed handle, a damaged block on load, an envelope a module made that is still
// alive when a module unloads.
//
// The editor answers from a script: each edit takes the next answer (-1 removed, 0 cancelled, any
// other value OK, optionally with new keys) and records the description it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "library/host_interface.h"

struct EnvelopeKey {
    double time;
    double value;
    bool operator==(const EnvelopeKey&) const = default;
};
using EnvelopeChannel = std::vector<EnvelopeKey>;

// The most channels an envelope's block may give; a colour takes three. A channel's keys have no
// limit but the data that holds them.
constexpr std::size_t envelopeMostChannels = 16;

struct Envelope {
    // Written into the envelope's block and carried by copies, so a test can tell whose block a
    // stream holds. Each new envelope takes its handle's number.
    int label = 0;
    std::vector<EnvelopeChannel> channels;
    bool madeByHost = false;  // the host's own (a scene's), not a module's

    // A channel without keys is 0; a channel the envelope does not have is 0 as well.
    double valueAt(std::size_t channel, double time) const;
};

class EnvelopeHandler {
public:
    struct EditAnswer {
        int result;
        std::optional<std::vector<EnvelopeChannel>> keys;  // replace the channels on OK
    };
    // What an edit was handed: the description's texts are copied, its panel table kept as given.
    struct EditRecord {
        struct Channel {
            std::string name;
            float minimum;
            float maximum;
        };
        EnvelopeHandle envelope;
        bool hadDesc;
        PanelFuncs* panelFuncs;
        std::string title;
        std::vector<Channel> channels;
        int answer;
    };

    static EnvelopeFuncs* table();

    // An envelope the host makes itself, for a scene that gives an effect's envelope as keys.
    EnvelopeHandle create(std::vector<EnvelopeChannel> channels);
    // As the module's create(0) does: channelsOnCreate channels without keys.
    EnvelopeHandle createForModule();
    void destroy(EnvelopeHandle envelope);
    void copy(EnvelopeHandle from, EnvelopeHandle to);
    void evaluate(EnvelopeHandle envelope, double time, double* out);
    int edit(EnvelopeHandle envelope, const EnvelopeDesc* desc);
    // The envelope's block, in the stream's mode: binary words or text lines. Load consumes
    // exactly what save wrote.
    void save(EnvelopeHandle envelope, const SaveStream* out);
    void load(EnvelopeHandle envelope, const LoadStream* in);
    // Keys a scene gives for an effect's envelopes: while they last, each load takes the next in
    // place of a block, and reads nothing from the stream.
    void supplyOnLoad(std::vector<std::vector<EnvelopeChannel>> envelopes);
    // Supplied keys no load has taken; they are dropped.
    std::size_t dropUnusedSupplies();

    // Null for a handle that is not alive.
    const Envelope* find(EnvelopeHandle envelope) const;
    Envelope* find(EnvelopeHandle envelope);
    std::vector<EnvelopeHandle> alive() const;

    void scriptEdit(EditAnswer answer) { answers.push_back(std::move(answer)); }
    const std::vector<EditRecord>& edits() const { return editLog; }

    // Every envelope a module made and has not destroyed becomes an error.
    void moduleUnloaded();
    const std::vector<std::string>& errors() const { return faults; }

    int channelsOnCreate = 1;
    // A host out of envelopes: the module's create answers 0.
    bool createAnswersNone = false;

private:
    EnvelopeHandle add(Envelope envelope);
    // The live envelope, or null with an error naming the call.
    Envelope* live(EnvelopeHandle envelope, const char* call);
    bool readBlock(Envelope& into, const LoadStream* in);

    std::map<std::uintptr_t, Envelope> envelopes;
    std::uintptr_t lastNumber = 0;
    std::deque<EditAnswer> answers;
    std::deque<std::vector<EnvelopeChannel>> supplied;
    std::vector<EditRecord> editLog;
    std::vector<std::string> faults;
};

// The running host's envelope from keys: what a scene reader calls for an effect's envelope.
EnvelopeHandle createEnvelope(const std::vector<EnvelopeChannel>& channels);
