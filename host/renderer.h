// The stand-in host's renderer: a scene's frames through the effects it names.
//
// A frame, in the order a host works: new-time for every effect, the grids displaced, a camera
// ray per pixel, the nearest hit, the ShadingSample filled as the host fills it, the surface's
// shaders in order on that one record, the host's own shading, then the pixel filters and the
// image filters, each one's output the next one's source.
//
// The host's shading, after the shaders, with the values they left in the sample (C colour,
// N the world normal turned towards the viewer, V the unit vector to the ray source):
//   local = C luminosity + C ambient diffuse
//         + for each light that illuminate finds lit (shadows by cast), l towards the light:
//             C light diffuse max(0, N.l) + light specular max(0, N.H)^(1 / inverse exponent)
//             with H = normalise(l + V), where N.l > 0;
//   colour = (1 - mirror)(1 - transparency) local + mirror trace(mirrored ray)
//          + (1 - mirror) transparency trace(ray refracted by the refractive index),
// the ray mirrored about N unless that sends it below the flat face it leaves (N is blended
// across a grid's triangles, and shaders may bend it), where it is mirrored about the face.
// Point lights do not fall off; a light with the limited-range flag lights nothing beyond its
// range. A distant light shines along its own +z. Shadows: a surface between the point and the
// light is shaded for that shadow ray, with its shaders, the point as the ray source; if it is
// left transparent, the light passes, filtered by colour x transparency, else it is stopped.
// Colours are clamped to 0..1 and rounded only when they go into the byte buffers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/effect.h"
#include "host/frame_buffers.h"
#include "host/scene.h"
#include "host/scene_services.h"
#include "host/stand_in_host.h"
#include "host/tracer.h"

// A shader's call of the trace function: from where, along what (as given), and how many rays
// lie between the camera and the sample that called it.
struct TraceCall {
    Vector origin;
    Vector direction;
    int depth = 0;
};

// A surface the shade function shaded, and how many shade calls it lies inside: 1 for a
// probe's surface, 2 for a surface shaded by a probe started inside a probe.
struct ShadeCall {
    std::string surface;
    int nesting = 0;
};

// What a render saw that a test or the user should know.
struct RenderLog {
    // Host-side faults: a field a shader changed without announcing it, a filter pass's errors.
    std::vector<std::string> errors;
    // Effects whose activation left them nothing to call.
    std::vector<std::string> notes;
    // What the user should know but the render survives: a settings file the effect's load
    // did not read as it stands, an effect that wrote a value that is not a finite number.
    std::vector<std::string> warnings;
    std::uint64_t rays = 0;  // every ray followed: camera, traced, cast and shadow rays
    // The shaders' trace calls in the order made, once keepTraceLog has been asked for.
    std::vector<TraceCall> traces;
    // Calls of trace, cast and shade that made no ray: a direction of no length or not finite,
    // or a start that is not finite.
    std::uint64_t refusedRays = 0;
    // The deepest nesting of shade calls within any one sample of the frame: 1 when shaders
    // probe, more when a probe starts inside another.
    int deepestShadeNesting = 0;
    // Every surface the shade function shaded, in order, once keepShadeLog has been asked for.
    std::vector<ShadeCall> shades;
};

class Renderer {
public:
    // Loads the scene's modules, serves its globals, activates and creates every effect, loads
    // their settings and calls init. Throws ModuleError (a module file) or EffectError (a server
    // missing or refusing, no instance, an unreadable settings file), each naming what failed.
    Renderer(const Scene& scene, StandInHost& host);
    // Cleanup, destroy, then the modules are unloaded.
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    FrameBuffers renderFrame(int frame);
    // From now on the log keeps every trace call a shader makes (a test's small scenes; a full
    // frame makes hundreds of thousands).
    void keepTraceLog() { keepingTraces = true; }
    // From now on the log keeps every surface the shade function shades.
    void keepShadeLog() { keepingShades = true; }
    // How a frame's pixels are coming on: called with (0, 0) once its set-up (new-time, the grids
    // displaced) is done and its pixels begin, then every 1024 rays with the pixels done and the
    // rays followed since, and once more when the last pixel is done. A pixel whose rays branch
    // on and on is seen at work by its rays.
    void reportPixels(std::function<void(int pixelsDone, std::uint64_t rays)> report) {
        pixelReport = std::move(report);
        reporting = nullptr;
    }

    const Scene& scene() const { return scene_; }
    const RenderLog& log() const { return log_; }
    // Every file the render has read so far: the scene's own (Scene::filesNamed), its module
    // files, and the images its effects asked the host for.
    std::vector<std::string> filesRead() const;
    // The module loaded for a name of the scene's module list; null for another name.
    const Module* module(const std::string& name) const;

private:
    struct ShaderUse {
        std::unique_ptr<Effect> effect;
        int flags = 0;
        std::uint32_t reported = 0;  // fields already reported as unannounced changes
        bool reportedNonFinite = false;
    };
    struct Context {
        int pixelX = 0, pixelY = 0;
        int depth = 0;         // rays between the camera and the sample being shaded
        int shadeNesting = 0;  // of those, the shade calls
    };
    struct Camera {
        Vector position;
        float aspect = 1;
        float sinHeading = 0, cosHeading = 1, sinPitch = 0, cosPitch = 1;
        float sinNegBank = 0, cosNegBank = 1;
        float zoom = 1;
    };
    struct PlacedLight {
        Vector position;
        Vector direction;  // a distant light's
        Vector colour;
    };

    friend struct RayFunctions;

    std::unique_ptr<Effect> makeEffect(const EffectUse& use, EffectClass kind);
    void raiseGrid(const Item& grid, ImageList& list);
    void newTime(int frame);
    void displaceGrids();
    void setCamera();
    void placeLights();
    Ray cameraRay(int x, int y) const;
    const Surface& surfaceOf(int object) const;

    std::optional<Hit> nearest(const Ray& ray, bool cameraRay = false);
    void fillSample(const Hit& hit, const Ray& ray, ShadingSample& sample) const;
    void runShaders(int surface, ShadingSample& sample);
    void checkChanges(ShaderUse& use, const ShadingSample& before, const ShadingSample& after);
    void checkFinite(ShaderUse& use, const ShadingSample& after);
    Vector shadeHit(const Hit& hit, const Ray& ray);
    // face: the flat face's normal at the hit; the mirror ray leaves it on the viewer's side.
    Vector hostShading(const ShadingSample& sample, const Ray& ray, const Vector& face);
    // A ray's colour: the hit shaded with its surface's shaders and the host's shading, or the
    // backdrop. Deeper than the limit it ends at the backdrop with no distance.
    Vector traceColour(const Ray& ray, double* distance);

    void logTrace(const double position[3], const double direction[3]);
    // The ray functions' work, in world units.
    int illuminate(ItemId light, const Vector& position, Vector& direction, Vector& colour);
    // What of a light's colour passes the surfaces between a point and the light; none when an
    // opaque one is in the way.
    std::optional<Vector> shadowFilter(const Ray& toLight, double reach);
    bool canBeTransparent(int surface) const;
    double cast(const Ray& ray);
    double shade(const Ray& ray, ShadingSample& out);

    // What the scene puts in the host's image list and where its images are found, for as long
    // as the renderer lives, also when setting up fails part way.
    class SceneImages {
    public:
        SceneImages(ImageList& list, std::string folder);
        ~SceneImages();
        SceneImages(const SceneImages&) = delete;
        SceneImages& operator=(const SceneImages&) = delete;
        ImageId load(const std::string& path);
        // Why the last load failed, the file named.
        const std::string& failure() const { return list.failure(); }
        const std::vector<std::string>& filesRead() const { return list.filesRead(); }

    private:
        ImageList& list;
        std::string previousFolder;
        std::vector<ImageId> loaded;
    };

    const Scene& scene_;
    SceneImages images;
    std::vector<std::unique_ptr<Module>> modules;
    SceneServices services;
    std::vector<std::vector<ShaderUse>> shaders;         // per surface, in order
    std::vector<std::unique_ptr<Effect>> displacements;  // per item; null for most
    std::vector<std::unique_ptr<Effect>> pixelFilters;
    std::vector<std::unique_ptr<Effect>> imageFilters;
    Tracer tracer;
    Camera camera;
    std::vector<PlacedLight> lights;  // per item, at the frame's time
    Context context;
    double time = 0;
    bool keepingTraces = false;
    bool keepingShades = false;
    std::function<void(int, std::uint64_t)> pixelReport;
    // While a frame's pixels are under way: the report, and the rays followed before them.
    const std::function<void(int, std::uint64_t)>* reporting = nullptr;
    std::uint64_t raysBeforePixels = 0;
    RenderLog log_;
};
