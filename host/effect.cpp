/*
 * Drives one effect's handler through the host's calls. The constructor activates the server into
 * a zeroed HandlerTable and creates an instance. Each later method checks the instance and its
 * slot, then calls that slot of the table's union member for the effect's class. Load and save
 * move the settings block between a file and the host's stream types. Load also feeds the current
 * host's envelope handler any keys the scene gives.
 */
#include "host/effect.h"

#include <cstring>

#include "host/heavy_settings.h"
#include "host/stand_in_host.h"
#include "host/streams.h"

// Shaders take the default return, so any value the switch does not name also maps to the shader
// handler class.
const char* handlerClassOf(EffectClass kind) {
    switch (kind) {
        case EffectClass::pixelFilter:
            return pixelFilterHandlerClass;
        case EffectClass::imageFilter:
            return imageFilterHandlerClass;
        case EffectClass::displacement:
            return displacementHandlerClass;
        case EffectClass::shader:
            break;
    }
    return shaderHandlerClass;
}

// Activates the handler at newestInterfaceVersion into a throwaway zeroed table. The answer and
// anything the handler wrote into the table are discarded, and no instance is created.
void offerNewestVersion(const Module& module, EffectClass kind, const std::string& server) {
    HandlerTable offered;
    std::memset(&offered, 0, sizeof offered);
    module.activate(handlerClassOf(kind), server.c_str(), newestInterfaceVersion,
                    StandInHost::globalFunc(), &offered);
}

Effect::Effect(const Module& module, EffectClass kind, const std::string& server, int version,
               std::string label)
    : effectClass(kind), name(std::move(label)), server(server) {
    // The host hands every activation a table of empty slots; the union's first member alone
    // would not clear the larger ones.
    std::memset(&table, 0, sizeof table);
    const char* handlerClass = handlerClassOf(kind);
    if (module.find(handlerClass, server) == nullptr) {
        throw EffectError(name + ": " + module.path() + " has no " + handlerClass + " " + server);
    }
    // Only activateOK counts as acceptance; every other answer ends construction with an
    // EffectError that quotes it.
    const int answer =
        module.activate(handlerClass, server, version, StandInHost::globalFunc(), &table);
    if (answer != activateOK) {
        throw EffectError(name + ": " + server + " refused activation at version " +
                          std::to_string(version) + " (answered " + std::to_string(answer) + ")");
    }
    // Every table starts with create; a server that left it empty has no instance to call.
    if (table.shader.create != nullptr) {
        // A throw here or above leaves nothing to destroy. The destructor does not run for a
        // constructor that threw, and create has either not been called or returned null.
        handle = table.shader.create();
        if (handle == nullptr) throw EffectError(name + ": " + server + " created no instance");
    }
}

Effect::~Effect() {
    if (handle != nullptr && table.shader.destroy != nullptr) table.shader.destroy(handle);
}

std::vector<std::string> Effect::load(const std::string& path, StreamMode mode,
                                      const std::vector<std::vector<EnvelopeChannel>>& envelopes) {
    // Without an instance or a load slot, the file is not opened, no keys are supplied and no
    // warnings come back.
    if (handle == nullptr || table.shader.load == nullptr) return {};
    std::vector<std::string> warnings;
    const auto warn = [&](const std::string& what) {
        warnings.push_back(name + ": " + path + ": " + what);
    };
    // The keys are handed over only once the file is read, so a file that cannot be read leaves
    // none behind for the next effect's load.
    const auto loadFrom = [&](auto& stream, std::size_t size, const char* units) {
        EnvelopeHandler& host = StandInHost::current().envelopes;
        // Only errors the envelope handler logs after this count are reported, so errors left from
        // earlier effects are not repeated in this file's warnings.
        const std::size_t envelopeErrors = host.errors().size();
        auto probe = stream;
        for (const std::string& heavy : heavySettings(server, probe.record())) warn(heavy);
        host.supplyOnLoad(envelopes);
        table.shader.load(handle, stream.record());
        // The supplies are already cleared when this throws, so a failed count leaves none for the
        // next effect. Example: a scene gives 3 envelopes and the effect loads 2, so unused is 1
        // and the message says it loaded only 2.
        if (const std::size_t unused = host.dropUnusedSupplies()) {
            throw std::runtime_error("the scene gives " + std::to_string(envelopes.size()) +
                                     " envelopes, but the effect loaded only " +
                                     std::to_string(envelopes.size() - unused));
        }
        // An overrun is reported instead of a short read, not with it. Otherwise a block of 40
        // bytes read only to position 32 warns that the load read 32 of its 40 bytes.
        if (stream.overran()) {
            warn("the block ended before the effect's load was done (" + std::to_string(size) +
                 " " + units + "); what was missing was read as zeros");
        } else if (stream.position() < size) {
            warn("the effect's load read " + std::to_string(stream.position()) + " of its " +
                 std::to_string(size) + " " + units);
        }
        for (std::size_t i = envelopeErrors; i < host.errors().size(); ++i) {
            warn(host.errors()[i]);
        }
    };
    if (mode == streamText) {
        TextLoadStream stream = TextLoadStream::fromFile(path);
        // A host reads such a file as it is told, and the effect loads what it makes of it.
        if (const std::optional<std::size_t> at = stream.firstNonTextByte()) {
            warn("read as a text block, but byte " + std::to_string(*at) +
                 " is one no text line holds: is it a binary block?");
        }
        loadFrom(stream, stream.size(), "lines");
    } else {
        BinaryLoadStream stream = BinaryLoadStream::fromFile(path);
        loadFrom(stream, stream.size(), "bytes");
    }
    return warnings;
}

bool Effect::save(const std::string& path, StreamMode mode) const {
    if (handle == nullptr || table.shader.save == nullptr) return false;
    // The stream is taken by value, so each save fills a fresh stream of the chosen mode, and the
    // file is written only after the save slot returns.
    const auto saveTo = [&](auto stream) {
        table.shader.save(handle, stream.record());
        stream.saveTo(path);
    };
    if (mode == streamText) {
        saveTo(TextSaveStream());
    } else {
        saveTo(BinarySaveStream());
    }
    return true;
}

// Shaders and pixel filters share the slots before evaluate.
int Effect::init() {
    // For image filters and the displacement, the shader slots are never read, so init answers 0
    // without a call; cleanup below follows the same rule.
    const bool hasInit =
        effectClass == EffectClass::shader || effectClass == EffectClass::pixelFilter;
    if (handle == nullptr || !hasInit || table.shader.init == nullptr) return 0;
    return table.shader.init(handle);
}

void Effect::cleanup() {
    const bool hasCleanup =
        effectClass == EffectClass::shader || effectClass == EffectClass::pixelFilter;
    if (handle == nullptr || !hasCleanup || table.shader.cleanup == nullptr) return;
    table.shader.cleanup(handle);
}

int Effect::newTime(int frame, double time) {
    if (handle == nullptr) return 0;
    switch (effectClass) {
        case EffectClass::shader:
        case EffectClass::pixelFilter:
            return table.shader.newTime != nullptr ? table.shader.newTime(handle, frame, time) : 0;
        case EffectClass::displacement:
            // The displacement's newTime takes one more argument before the frame, given as 0
            // here.
            return table.displacement.newTime != nullptr
                       ? table.displacement.newTime(handle, 0, frame, time)
                       : 0;
        case EffectClass::imageFilter:
            break;
    }
    return 0;
}

int Effect::flags() const {
    if (handle == nullptr) return 0;
    switch (effectClass) {
        case EffectClass::shader:
        case EffectClass::pixelFilter:
            return table.shader.flags != nullptr ? table.shader.flags(handle) : 0;
        case EffectClass::imageFilter:
            return table.imageFilter.flags != nullptr ? table.imageFilter.flags(handle) : 0;
        case EffectClass::displacement:
            return table.displacement.flags != nullptr ? table.displacement.flags(handle) : 0;
    }
    return 0;
}

void Effect::evaluate(ShadingSample* sample) const {
    // The class check keeps a shading sample from reaching a displacement's evaluate slot, and the
    // overload below keeps displacement records from shaders.
    if (handle != nullptr && effectClass == EffectClass::shader &&
        table.shader.evaluate != nullptr) {
        table.shader.evaluate(handle, sample);
    }
}

void Effect::evaluate(DisplacementRecord* point) const {
    if (handle != nullptr && effectClass == EffectClass::displacement &&
        table.displacement.evaluate != nullptr) {
        table.displacement.evaluate(handle, point);
    }
}
