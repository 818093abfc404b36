// One use of an effect as the host drives it: its handler activated at a version with a zeroed
// table, one instance created, its settings block loaded, then init, new-time per frame and
// cleanup around the render, and destroy last. A slot the activation left empty is never called.
#pragma once

#include <stdexcept>
#include <string>

#include "host/loader.h"
#include "host/scene.h"

// An effect the host cannot use: the message names it and what went wrong.
class EffectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class EffectClass { shader, pixelFilter, imageFilter, displacement };

// What a host that answers "Directory Info" does before it activates a handler at the handler's
// own version: it offers its newest interface version, 3, which the module keeps whether the
// handler takes it or not. Only of such a host does Help ask for the content directory.
constexpr int newestInterfaceVersion = 3;
void offerNewestVersion(const Module& module, EffectClass kind, const std::string& server);

class Effect {
public:
    // Activates the server and creates the instance; throws EffectError when the module refuses
    // (naming the answer) or has no such server. `label` names the effect in messages.
    Effect(const Module& module, EffectClass kind, const std::string& server, int version,
           std::string label);
    ~Effect();  // destroy, when there is an instance
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // Loads a settings block from a file, binary or text as the scene says; envelopes given as
    // keys take the place of the envelope blocks the effect loads, in order. Answers what the
    // user should be warned of, each naming the effect and the file: a block that ended before
    // the load was done, one the load left partly unread, what the envelope loader refused, a
    // text block holding bytes no text holds, a count that will make the render slow
    // (host/heavy_settings.h).
    // Throws std::runtime_error when the file cannot be read or the effect loads fewer envelopes.
    std::vector<std::string> load(const std::string& path, StreamMode mode,
                                  const std::vector<std::vector<EnvelopeChannel>>& envelopes = {});
    // Saves the instance's settings block to a file as the host's stream of that mode received
    // it; false when the effect has no save slot. Throws std::runtime_error when the file cannot
    // be written.
    bool save(const std::string& path, StreamMode mode) const;
    // Shaders and pixel filters only; the others have no such slots.
    int init();
    void cleanup();
    // Shaders, pixel filters and the displacement.
    int newTime(int frame, double time);
    int flags() const;

    // A shader's or displacement's evaluate; nothing when the slot is empty.
    void evaluate(ShadingSample* sample) const;
    void evaluate(DisplacementRecord* point) const;

    EffectClass kind() const { return effectClass; }
    const std::string& label() const { return name; }
    void* instance() const { return handle; }
    // The filled table, for the filter passes and the shader tests.
    const ShaderHandler& shader() const { return table.shader; }
    const PixelFilterHandler& pixelFilter() const { return table.pixelFilter; }
    const ImageFilterHandler& imageFilter() const { return table.imageFilter; }
    // Whether the activation gave the effect a create slot, and so an instance to call.
    bool isLive() const { return handle != nullptr; }

private:
    EffectClass effectClass;
    std::string name;
    std::string server;
    HandlerTable table{};
    void* handle = nullptr;
};

const char* handlerClassOf(EffectClass kind);
