#include "host/envelopes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale>
#include <sstream>

#include "host/stand_in_host.h"

namespace {
// ---- The block ---------------------------------------------------------------------------------
// Binary: the tag "VENV", then big-endian words: label, channel count, and per channel its key
// count followed by each key's time and value as big-endian doubles, eight bytes a write.
// Text: a line "VelaEnvelope label channels", then per channel a line with its key count followed
// by a line "time value" per key, every line a record of textLineLength bytes.
// A channel holds as many keys as its count says: they are read one by one, so a damaged count
// reads no further than the data goes. More channels than envelopeMostChannels are taken as
// damage, since room for them is made before a key is read.
constexpr char binaryTag[4] = {'V', 'E', 'N', 'V'};
constexpr char textTag[] = "VelaEnvelope";
// Every text line takes exactly this many bytes whatever its length, which keeps loadText's reads
// in step with saveText's writes.
constexpr int textLineLength = 256;

// Evaluation looks keys up by time.
void sortKeys(std::vector<EnvelopeChannel>& channels) {
    for (EnvelopeChannel& channel : channels) {
        std::stable_sort(
            channel.begin(), channel.end(),
            [](const EnvelopeKey& a, const EnvelopeKey& b) { return a.time < b.time; });
    }
}

// The first handle add makes is 1, since lastNumber starts at 0 and is incremented first, so no
// live envelope has a null handle.
EnvelopeHandle handleOf(std::uintptr_t number) {
    return reinterpret_cast<EnvelopeHandle>(number);
}
std::uintptr_t numberOf(EnvelopeHandle handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}
std::string named(EnvelopeHandle handle) {
    return "envelope " + std::to_string(numberOf(handle));
}

// Writes the low count bytes of value, most significant first: value 0x0102 with count 4 gives 00
// 00 01 02. count must not exceed 8, the size of bytes.
void writeBigEndian(const SaveStream* out, std::uint64_t value, int count) {
    unsigned char bytes[8];
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * (count - 1 - i)));
    out->write(out->data, bytes, count);
}

// A short read answers false and leaves value as it was; value is set only from a complete read.
bool readBigEndian(const LoadStream* in, std::uint64_t& value, int count) {
    unsigned char bytes[8] = {};
    if (in->read(in->data, bytes, count) != count) return false;
    value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return true;
}

void writeLine(const SaveStream* out, const std::string& text) {
    char record[textLineLength] = {};
    // At most 255 bytes of text are kept, so each record holds a terminating zero within its 256
    // bytes.
    std::memcpy(record, text.data(), std::min<std::size_t>(text.size(), textLineLength - 1));
    out->write(out->data, record, textLineLength);
}

// The next line as a stream to extract from; false past the end of the block.
bool readLine(const LoadStream* in, std::istringstream& line) {
    // The extra byte keeps the string terminated, and only a read of nothing ends the block.
    // clear() drops the fail state the previous line left. The classic locale keeps the decimal
    // point a dot whatever the process's locale.
    char record[textLineLength + 1] = {};
    if (in->read(in->data, record, textLineLength) <= 0) return false;
    line.clear();
    line.str(record);
    line.imbue(std::locale::classic());
    return true;
}

std::string keyLine(const EnvelopeKey& key) {
    char text[64];
    // Seventeen significant digits are enough for a double to read back unchanged, so a text round
    // trip keeps each finite key exactly.
    std::snprintf(text, sizeof text, "%.17g %.17g", key.time, key.value);
    return text;
}

void saveBinary(const Envelope& envelope, const SaveStream* out) {
    out->write(out->data, binaryTag, sizeof binaryTag);
    // The label is written as its 32-bit pattern, so a negative label survives loadBinary's cast
    // back to int.
    writeBigEndian(out, static_cast<std::uint32_t>(envelope.label), 4);
    writeBigEndian(out, envelope.channels.size(), 4);
    for (const EnvelopeChannel& channel : envelope.channels) {
        writeBigEndian(out, channel.size(), 4);
        for (const EnvelopeKey& key : channel) {
            writeBigEndian(out, std::bit_cast<std::uint64_t>(key.time), 8);
            writeBigEndian(out, std::bit_cast<std::uint64_t>(key.value), 8);
        }
    }
}

void saveText(const Envelope& envelope, const SaveStream* out) {
    writeLine(out, std::string(textTag) + " " + std::to_string(envelope.label) + " " +
                       std::to_string(envelope.channels.size()));
    for (const EnvelopeChannel& channel : envelope.channels) {
        writeLine(out, std::to_string(channel.size()));
        for (const EnvelopeKey& key : channel) writeLine(out, keyLine(key));
    }
}

bool loadBinary(Envelope& into, const LoadStream* in) {
    char tag[4] = {};
    if (in->read(in->data, tag, 4) != 4 || std::memcmp(tag, binaryTag, 4) != 0) return false;
    std::uint64_t label = 0, channels = 0;
    if (!readBigEndian(in, label, 4) || !readBigEndian(in, channels, 4)) return false;
    if (channels > envelopeMostChannels) return false;
    into.label = static_cast<int>(static_cast<std::uint32_t>(label));
    // A failure after this leaves into partly filled, which load allows for by parsing into a
    // copy.
    into.channels.assign(channels, {});
    for (EnvelopeChannel& channel : into.channels) {
        std::uint64_t keys = 0;
        if (!readBigEndian(in, keys, 4)) return false;
        for (std::uint64_t k = 0; k < keys; ++k) {
            std::uint64_t time = 0, value = 0;
            if (!readBigEndian(in, time, 8) || !readBigEndian(in, value, 8)) return false;
            const EnvelopeKey key{std::bit_cast<double>(time), std::bit_cast<double>(value)};
            // The text form has no word for them, so such a key would not come back from it.
            if (!std::isfinite(key.time) || !std::isfinite(key.value)) return false;
            channel.push_back(key);
        }
    }
    return true;
}

bool loadText(Envelope& into, const LoadStream* in) {
    std::istringstream line;
    std::string tag;
    std::uint32_t channels = 0;
    // Any of these refuses the block: a record that cannot be read, a missing field, a wrong tag
    // or too many channels.
    if (!readLine(in, line) || !(line >> tag >> into.label >> channels) || tag != textTag ||
        channels > envelopeMostChannels) {
        return false;
    }
    into.channels.assign(channels, {});
    for (EnvelopeChannel& channel : into.channels) {
        std::uint32_t keys = 0;
        if (!readLine(in, line) || !(line >> keys)) return false;
        for (std::uint32_t k = 0; k < keys; ++k) {
            EnvelopeKey key{};
            if (!readLine(in, line) || !(line >> key.time >> key.value)) return false;
            channel.push_back(key);
        }
    }
    return true;
}

// ---- The table the modules are handed ----------------------------------------------------------
EnvelopeHandler& handler() {
    // Each table call looks up the current host when it is made, so the functions need no context
    // of their own.
    return StandInHost::current().envelopes;
}

EnvelopeHandle createCall(std::intptr_t) {
    return handler().createForModule();
}
void destroyCall(EnvelopeHandle envelope) {
    handler().destroy(envelope);
}
void copyCall(EnvelopeHandle from, EnvelopeHandle to) {
    handler().copy(from, to);
}
void evaluateCall(EnvelopeHandle envelope, double time, double* out) {
    handler().evaluate(envelope, time, out);
}
int editCall(EnvelopeHandle envelope, const EnvelopeDesc* desc) {
    return handler().edit(envelope, desc);
}
void loadCall(EnvelopeHandle envelope, const LoadStream* in) {
    handler().load(envelope, in);
}
void saveCall(EnvelopeHandle envelope, const SaveStream* out) {
    handler().save(envelope, out);
}
}  // namespace

double Envelope::valueAt(std::size_t channel, double time) const {
    if (channel >= channels.size() || channels[channel].empty()) return 0;
    const EnvelopeChannel& keys = channels[channel];
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The time lies strictly between the first and last keys. So upper_bound finds a key that is
    // neither the first nor past the end, giving left.time <= time < right.time and a positive
    // divisor. Example: keys (0, 10) and (2, 20) at time 1 give 10 + 0.5 * 10 = 15.
    const auto after =
        std::upper_bound(keys.begin(), keys.end(), time,
                         [](double t, const EnvelopeKey& key) { return t < key.time; });
    const EnvelopeKey& left = *(after - 1);
    const EnvelopeKey& right = *after;
    return left.value + (time - left.time) / (right.time - left.time) * (right.value - left.value);
}

EnvelopeFuncs* EnvelopeHandler::table() {
    // One static table: every call answers the same pointer, and three of its slots are left null.
    static EnvelopeFuncs funcs{nullptr, createCall,   destroyCall, copyCall, nullptr,
                               nullptr, evaluateCall, editCall,    loadCall, saveCall};
    return &funcs;
}

EnvelopeHandle EnvelopeHandler::add(Envelope envelope) {
    const EnvelopeHandle handle = handleOf(++lastNumber);
    envelope.label = static_cast<int>(lastNumber);
    sortKeys(envelope.channels);
    envelopes.emplace(lastNumber, std::move(envelope));
    return handle;
}

EnvelopeHandle EnvelopeHandler::create(std::vector<EnvelopeChannel> channels) {
    return add({0, std::move(channels), true});
}

EnvelopeHandle EnvelopeHandler::createForModule() {
    if (createAnswersNone) return nullptr;
    // A negative channelsOnCreate is taken as 0, so -2 gives an envelope with no channels.
    return add(
        {0, std::vector<EnvelopeChannel>(static_cast<std::size_t>(std::max(channelsOnCreate, 0))),
         false});
}

Envelope* EnvelopeHandler::find(EnvelopeHandle envelope) {
    const auto found = envelopes.find(numberOf(envelope));
    return found == envelopes.end() ? nullptr : &found->second;
}

const Envelope* EnvelopeHandler::find(EnvelopeHandle envelope) const {
    const auto found = envelopes.find(numberOf(envelope));
    return found == envelopes.end() ? nullptr : &found->second;
}

std::vector<EnvelopeHandle> EnvelopeHandler::alive() const {
    std::vector<EnvelopeHandle> handles;
    for (const auto& [number, envelope] : envelopes) handles.push_back(handleOf(number));
    return handles;
}

Envelope* EnvelopeHandler::live(EnvelopeHandle envelope, const char* call) {
    Envelope* found = find(envelope);
    if (found != nullptr) return found;
    // Numbers are never reused, so a non-null number up to lastNumber that is missing from the map
    // was destroyed. Example: after envelopes 1 to 5 with 3 destroyed, handle 3 is logged as
    // destroyed and handle 9 as unknown.
    const bool destroyed = envelope != nullptr && numberOf(envelope) <= lastNumber;
    faults.push_back(std::string(call) + " of " + (destroyed ? "destroyed " : "unknown ") +
                     named(envelope));
    return nullptr;
}

void EnvelopeHandler::destroy(EnvelopeHandle envelope) {
    if (live(envelope, "destroy") != nullptr) envelopes.erase(numberOf(envelope));
}

void EnvelopeHandler::copy(EnvelopeHandle from, EnvelopeHandle to) {
    // Both handles are looked up before either is checked, so two bad handles log two errors. A
    // copy onto itself changes nothing, and madeByHost stays with the destination.
    const Envelope* source = live(from, "copy");
    Envelope* destination = live(to, "copy into");
    if (source == nullptr || destination == nullptr || source == destination) return;
    destination->label = source->label;
    destination->channels = source->channels;
}

void EnvelopeHandler::evaluate(EnvelopeHandle envelope, double time, double* out) {
    const Envelope* found = live(envelope, "evaluate");
    if (found == nullptr || out == nullptr) return;
    // out must have room for one double per channel of the envelope; a channel without keys writes
    // 0.
    for (std::size_t c = 0; c < found->channels.size(); ++c) out[c] = found->valueAt(c, time);
}

int EnvelopeHandler::edit(EnvelopeHandle envelope, const EnvelopeDesc* desc) {
    // The record is logged and a scripted answer taken even when the handle is not live, so the
    // script stays in step with the edits.
    EditRecord record{envelope, desc != nullptr, nullptr, {}, {}, 0};
    if (desc != nullptr) {
        record.panelFuncs = desc->panelFuncs;
        record.title = desc->title != nullptr ? desc->title : "";
        for (const EnvelopeChannelDesc& channel : desc->channels) {
            if (channel.name == nullptr) break;
            record.channels.push_back({channel.name, channel.minimum, channel.maximum});
        }
    }
    EditAnswer answer{0, std::nullopt};  // a user who closes the editor
    if (!answers.empty()) {
        answer = std::move(answers.front());
        answers.pop_front();
    }
    // The editor shows the channels the effect describes and no more: keys for more channels are
    // a script's mistake, an envelope that is not its value's. Fewer leave the others unkeyed.
    bool takesKeys = answer.result != 0 && answer.result != -1 && answer.keys;
    // Example: a description naming 2 channels with keys for 3 logs an error and turns the answer
    // into a cancel, which both the record and the effect then see.
    if (takesKeys && record.hadDesc && answer.keys->size() > record.channels.size()) {
        const std::size_t shown = record.channels.size();
        faults.push_back("the envelope editor of '" + record.title + "' shows " +
                         std::to_string(shown) + (shown == 1 ? " channel" : " channels") +
                         ", but the keys give " + std::to_string(answer.keys->size()) +
                         "; the edit is cancelled");
        answer = {0, std::nullopt};
        takesKeys = false;
    }
    record.answer = answer.result;
    editLog.push_back(std::move(record));
    Envelope* found = live(envelope, "edit");
    if (found == nullptr) return 0;
    if (takesKeys) {
        found->channels = *answer.keys;
        sortKeys(found->channels);
    }
    return answer.result;
}

void EnvelopeHandler::save(EnvelopeHandle envelope, const SaveStream* out) {
    const Envelope* found = live(envelope, "save");
    if (found == nullptr || out == nullptr) return;
    if (out->mode == streamBinary) {
        saveBinary(*found, out);
    } else {
        saveText(*found, out);
    }
}

void EnvelopeHandler::load(EnvelopeHandle envelope, const LoadStream* in) {
    Envelope* found = live(envelope, "load");
    if (found == nullptr) return;
    // A supplied entry replaces only the channels: the envelope keeps its label, whatever count of
    // channels the keys give.
    if (!supplied.empty()) {
        found->channels = std::move(supplied.front());
        supplied.pop_front();
        sortKeys(found->channels);
        return;
    }
    if (in == nullptr) return;
    // Parsing into a copy means a block that fails part way leaves the envelope as it was.
    Envelope loaded = *found;
    const bool read = in->mode == streamBinary ? loadBinary(loaded, in) : loadText(loaded, in);
    if (!read) {
        faults.push_back("load of a damaged block into " + named(envelope));  // keeps what it had
        return;
    }
    sortKeys(loaded.channels);
    *found = std::move(loaded);
}

void EnvelopeHandler::supplyOnLoad(std::vector<std::vector<EnvelopeChannel>> envelopes) {
    supplied.assign(std::make_move_iterator(envelopes.begin()),
                    std::make_move_iterator(envelopes.end()));
}

std::size_t EnvelopeHandler::dropUnusedSupplies() {
    const std::size_t unused = supplied.size();
    supplied.clear();
    return unused;
}

// Only logs: envelopes a module made stay in the map, and host-made ones are never reported.
void EnvelopeHandler::moduleUnloaded() {
    for (const auto& [number, envelope] : envelopes) {
        if (!envelope.madeByHost) faults.push_back(named(handleOf(number)) + " alive at unload");
    }
}

EnvelopeHandle createEnvelope(const std::vector<EnvelopeChannel>& channels) {
    return StandInHost::current().envelopes.create(channels);
}
