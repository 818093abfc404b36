// One shading sample through one loaded shader, as the host would hand it over, for the shader
// tests of every module:
//
//     StandInHost host;
//     Module landscape("VelaLandscape");
//     LoadedShader shader(landscape, "VelaLandscape_Landscape");  // activated at version 2
//     shader.load(block);                                          // binary settings block
//     shader.newTime(1, 0.0);
//     RayStubs rays;                        // the ray functions answer what the script says
//     rays.script.shadeDistance = -1;       // the shade function meets nothing
//     ShadingSample sample = makeSample({.worldPosition = {0, 0.5, 0}, .transparency = 0.2});
//     const SampleRun run = shader.evaluate(sample);
//     EXPECT_TRUE(run.unannounced.empty());    // nothing written that the flags do not announce
//     EXPECT_EQ(sample.transparency, 1.0);
//     EXPECT_EQ(rays.calls.size(), 1u);        // what the shader asked of the ray functions
//
// The scene the host's item, light and camera queries answer from is the test's own (ServedScene);
// without one, "LW Item Info" is absent and the shader sees no scene objects.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/effect.h"
#include "host/loader.h"
#include "host/scene.h"
#include "host/scene_services.h"
#include "host/stand_in_host.h"
#include "library/host_interface.h"
#include "library/vector.h"

// ---- The scene --------------------------------------------------------------------------------

// A scene file's text, parsed and served through the host's scene queries while this lives:
//     ServedScene scene(host, R"({"frame": {"width": 2, "height": 2},
//                                 "items": [{"type": "camera", "name": "Camera"}, ...]})");
//     ShadingSample sample = makeSample({.object = scene.item("Ground")});
// Throws SceneError for a bad scene.
class ServedScene {
public:
    ServedScene(StandInHost& host, const std::string& json);

    // The id of the first item of that name; throws std::out_of_range when there is none.
    ItemId item(const std::string& name) const;

    Scene scene;

private:
    SceneServices services;
};

// ---- The sample -------------------------------------------------------------------------------

// The fields a test names. The rest of the record is zero, as the host's own bytes are here, and
// the ray slots hold the stubs (RayStubs).
struct SampleSpec {
    int pixelX = 0, pixelY = 0;
    Vector objectPosition;
    Vector worldPosition;
    Vector geometricNormal{0, 1, 0};
    Vector worldNormal{0, 1, 0};
    Vector raySource{0, 0, -10};
    double cosine = 1;
    double spotSize = 0;
    ItemId object = nullptr;
    Vector colour{0.8, 0.8, 0.8};
    double luminosity = 0;
    double diffuse = 1;
    double specular = 0;
    double mirror = 0;
    double transparency = 0;
    double refractiveIndex = 1;
    double inverseSpecularExponent = 0.05;
};

ShadingSample makeSample(const SampleSpec& spec);

// ---- The ray functions ------------------------------------------------------------------------

// What the four ray functions answer. Outputs the script does not name are zero.
struct RayScript {
    // illuminate: whether the light reaches the point, and the direction and colour it gives.
    int lit = 0;
    Vector lightDirection;
    Vector lightColour;
    // Set, it answers each illuminate call in their place, by the light and the point asked
    // about (a back point in shadow, say), and may call into a shader as a host's illuminate
    // can shade other surfaces on its way.
    std::function<int(ItemId light, const Vector& position, Vector& direction, Vector& colour)>
        illumination;
    // trace: the distance to what the ray meets (-1: nothing) and the colour it sees.
    double traceDistance = -1;
    Vector traceColour;
    // cast: the distance to the nearest surface, -1 for none.
    double castDistance = -1;
    // shade: the distance to the surface the ray meets, -1 for none; when one is met, the host's
    // shading of it runs on the record handed in (a marker's evaluate, say). Empty: nothing runs.
    double shadeDistance = -1;
    std::function<void(ShadingSample& out)> shading;
};

struct RayCall {
    enum Function { illuminate, trace, cast, shade } function;
    Vector position;
    Vector direction;        // none for illuminate
    ItemId light = nullptr;  // illuminate's
};

// The stubs answer from the script of the RayStubs made last and still alive (the ray functions
// take no context); with none alive they answer nothing met and log nothing.
class RayStubs {
public:
    RayStubs();
    ~RayStubs();
    RayStubs(const RayStubs&) = delete;
    RayStubs& operator=(const RayStubs&) = delete;

    // The four stub functions into the sample's ray slots.
    static void attachTo(ShadingSample& sample);

    RayScript script;
    std::vector<RayCall> calls;  // in the order they came

private:
    RayStubs* previous;
};

// ---- The shader -------------------------------------------------------------------------------

// What one evaluate did.
struct SampleRun {
    ShadingSample before;
    // The host's complaints, as the renderer words them: "the colour without announcing it in
    // its flags", "the shade function". Empty when the shader kept to its flags.
    std::vector<std::string> unannounced;
    // Every field that changed, announced or not, by the renderer's field names.
    std::vector<std::string> changed;
};

// A shader server of a loaded module, activated (at `version`) and with one instance, destroyed
// with this object. Throws EffectError when the server is missing, refuses or creates nothing.
class LoadedShader {
public:
    LoadedShader(const Module& module, const std::string& server, int version = 2);

    const ShaderHandler& callbacks() const { return effect.shader(); }
    void* instance() const { return effect.instance(); }

    // The block as the host's binary or text stream hands it over.
    void load(std::vector<unsigned char> block);
    void loadText(std::vector<std::string> lines);
    std::vector<unsigned char> save() const;
    std::vector<std::string> saveText() const;

    int init() { return effect.init(); }
    void cleanup() { effect.cleanup(); }
    int newTime(int frame, double time) { return effect.newTime(frame, time); }
    int flags() const { return effect.flags(); }

    // Evaluate on the sample as it stands (makeSample put the stubs in its ray slots), then the
    // record diffed against the flags the shader answers now.
    SampleRun evaluate(ShadingSample& sample) const;

private:
    Effect effect;
};

// The renderer's names of the fields that differ between the two records, in record order; the
// shade function is "shade function".
std::vector<std::string> changedFields(const ShadingSample& before, const ShadingSample& after);
