/*
 * Builds the pieces a shader test hands to a loaded shader: a parsed scene served through the
 * host's queries, a zeroed shading record filled from a spec, and stub ray functions. makeSample
 * puts the stubs in the record's ray slots. At call time each stub finds the most recently
 * constructed live RayStubs through a file-level pointer, logs the call there and answers from its
 * script. LoadedShader::evaluate copies the record before the shader runs and afterwards diffs it
 * against the shader's flags. RayStubs instances form a stack, so they have to end in reverse
 * order of construction.
 */
#include "tests/host/shader_sample.h"

#include <cstring>
#include <stdexcept>

#include "host/sample_fields.h"
#include "host/streams.h"

// ---- The scene --------------------------------------------------------------------------------

ServedScene::ServedScene(StandInHost& host, const std::string& json)
    : scene(parseScene(json, "test scene.json")), services(scene, host.globals) {}

// A linear scan in scene order, so with duplicate names the earliest item wins.
ItemId ServedScene::item(const std::string& name) const {
    for (const Item& each : scene.items) {
        if (each.name == name) return each.id;
    }
    throw std::out_of_range("no item " + name + " in the test scene");
}

// ---- The sample -------------------------------------------------------------------------------

ShadingSample makeSample(const SampleSpec& spec) {
    ShadingSample s;
    // Zeroing the whole record, padding included, leaves every field the spec does not cover at
    // zero and lets byte comparisons of two records see no stray bytes.
    std::memset(&s, 0, sizeof s);
    s.pixelX = spec.pixelX;
    s.pixelY = spec.pixelY;
    // Each get copies a Vector into the record's three-element array.
    spec.objectPosition.get(s.objectPosition);
    spec.worldPosition.get(s.worldPosition);
    spec.geometricNormal.get(s.geometricNormal);
    s.spotSize = spec.spotSize;
    spec.raySource.get(s.raySource);
    s.cosine = spec.cosine;
    s.objectId = spec.object;
    spec.worldNormal.get(s.worldNormal);
    spec.colour.get(s.color);
    s.luminosity = spec.luminosity;
    s.diffuse = spec.diffuse;
    s.specular = spec.specular;
    s.mirror = spec.mirror;
    s.transparency = spec.transparency;
    s.refractiveIndex = spec.refractiveIndex;
    s.inverseSpecularExponent = spec.inverseSpecularExponent;
    // Only function pointers are stored here. The live RayStubs is looked up at call time, so a
    // sample made before any RayStubs still logs to one created later.
    RayStubs::attachTo(s);
    return s;
}

// ---- The ray functions ------------------------------------------------------------------------

namespace {
// Top of the RayStubs stack, or null when none is alive. The ray functions take no context, so
// this pointer is how they reach a script.
RayStubs* current = nullptr;

Vector vectorOf(const double* v) {
    // A null pointer gives a zero Vector; illuminate passes no direction.
    return v != nullptr ? Vector(v[0], v[1], v[2]) : Vector();
}

// The stubs answer from here; RayStubs::calls is the test's to read.
struct Stubs {
    // Logs the call on the live RayStubs, if any, and hands that RayStubs back so the caller can
    // read its script. With none alive, nothing is logged and null comes back.
    static RayStubs* log(RayCall::Function function, const double* position,
                         const double* direction, ItemId light = nullptr) {
        if (current != nullptr) {
            current->calls.push_back({function, vectorOf(position), vectorOf(direction), light});
        }
        return current;
    }

    static int illuminate(ItemId light, const double position[3], double directionOut[3],
                          double colourOut[3]) {
        const RayStubs* rays = log(RayCall::illuminate, position, nullptr, light);
        // With no RayStubs alive, a default script stands in: lit 0, with a zero direction and
        // colour.
        const RayScript script = rays != nullptr ? rays->script : RayScript();
        Vector direction = script.lightDirection, colour = script.lightColour;
        int lit = script.lit;
        // A set illumination callback starts from the scripted direction and colour, may rewrite
        // them in place, and its return value replaces lit.
        if (script.illumination)
            lit = script.illumination(light, vectorOf(position), direction, colour);
        if (directionOut != nullptr) direction.get(directionOut);
        if (colourOut != nullptr) colour.get(colourOut);
        return lit;
    }

    static double trace(const double position[3], const double direction[3], double colourOut[3]) {
        const RayStubs* rays = log(RayCall::trace, position, direction);
        // No stubs alive: the ray meets nothing, so the distance is -1 and the colour is black.
        if (rays == nullptr) {
            if (colourOut != nullptr) Vector().get(colourOut);
            return -1;
        }
        if (colourOut != nullptr) rays->script.traceColour.get(colourOut);
        return rays->script.traceDistance;
    }

    static double cast(const double position[3], const double direction[3]) {
        const RayStubs* rays = log(RayCall::cast, position, direction);
        return rays != nullptr ? rays->script.castDistance : -1;
    }

    static double shade(const double position[3], const double direction[3], ShadingSample* out) {
        const RayStubs* rays = log(RayCall::shade, position, direction);
        // A negative shadeDistance means nothing was met, so the shading callback does not run and
        // the record handed in is left as it was.
        if (rays == nullptr || rays->script.shadeDistance < 0) return -1;
        if (out != nullptr && rays->script.shading) rays->script.shading(*out);
        return rays->script.shadeDistance;
    }
};
}  // namespace

// Pushes onto the stack by remembering the instance live before this one.
RayStubs::RayStubs() : previous(current) {
    current = this;
}

RayStubs::~RayStubs() {
    // Pops by restoring the earlier instance. This holds only when instances end in reverse order
    // of creation, as scoped locals do.
    current = previous;
}

void RayStubs::attachTo(ShadingSample& sample) {
    sample.illuminate = Stubs::illuminate;
    sample.trace = Stubs::trace;
    sample.cast = Stubs::cast;
    sample.shade = Stubs::shade;
}

// ---- The shader -------------------------------------------------------------------------------

LoadedShader::LoadedShader(const Module& module, const std::string& server, int version)
    : effect(module, EffectClass::shader, server, version, server) {
    // An effect with no live instance would leave every other method with nothing to act on, so
    // construction fails instead.
    if (!effect.isLive()) throw EffectError(server + ": the activation left no create slot");
}

void LoadedShader::load(std::vector<unsigned char> block) {
    // The stream owns the block, and the shader reads it through the stream's record while the
    // stream lives in this frame.
    BinaryLoadStream in(std::move(block));
    callbacks().load(instance(), in.record());
}

void LoadedShader::loadText(std::vector<std::string> lines) {
    TextLoadStream in(std::move(lines));
    callbacks().load(instance(), in.record());
}

std::vector<unsigned char> LoadedShader::save() const {
    BinarySaveStream out;
    callbacks().save(instance(), out.record());
    return out.bytes();
}

std::vector<std::string> LoadedShader::saveText() const {
    TextSaveStream out;
    callbacks().save(instance(), out.record());
    return out.lines();
}

SampleRun LoadedShader::evaluate(ShadingSample& sample) const {
    // before is a copy taken ahead of evaluate; the diffs below compare against it.
    SampleRun run{sample, {}, {}};
    effect.evaluate(&sample);
    // Flags are read after evaluate, so the shader is judged by the flags it answers once it has
    // run.
    forEachUnannouncedChange(run.before, sample, flags(), [&](std::size_t field) {
        run.unannounced.push_back(unannouncedChangeText(field));
    });
    run.changed = changedFields(run.before, sample);
    return run;
}

// Fields are compared in the order sampleFields lists them. The shade slot is a function pointer,
// so it is checked separately and named last.
std::vector<std::string> changedFields(const ShadingSample& before, const ShadingSample& after) {
    std::vector<std::string> names;
    for (const SampleField& field : sampleFields()) {
        if (fieldChanged(before, after, field)) names.push_back(field.name);
    }
    if (before.shade != after.shade) names.push_back("shade function");
    return names;
}
