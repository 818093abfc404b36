// A scene as the stand-in host renders it, read from a JSON file: the frame, the modules to load,
// the items (objects, lights, cameras) with their positions and rotations over time, the surfaces
// with their shaders, and the filters run over every finished frame.
//
// A scene that cannot be read gives a SceneError whose message names the file, the field and what
// was expected there ("demo.json: items[2].radius: expected a number above 0").
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/envelopes.h"
#include "library/host_interface.h"
#include "library/vector.h"

class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value over time: constant, or keyed by frame and linear between keys (held beyond the ends).
template <int N>
struct Keyed {
    struct Key {
        double time;
        std::array<double, N> value;
    };
    std::vector<Key> keys;  // in time order; one key for a constant

    std::array<double, N> at(double time) const;
};

// One effect attached to the scene: which server of which module, and what the host hands it.
struct EffectUse {
    std::string where;   // the scene field that named it, for messages: "surfaces[0].shaders[1]"
    std::string module;  // as listed in the scene's modules
    std::string server;
    int version = 0;           // the interface version offered at activation
    std::string settingsFile;  // empty: the effect keeps its defaults
    StreamMode settingsMode = streamBinary;
    // Envelopes the host makes from keys, one per envelope the effect loads from its settings
    // block, in the order it loads them: they take the place of envelope blocks in the file.
    std::vector<std::vector<EnvelopeChannel>> envelopes;
    // Images the host has in its image list before the effect is created, as the scene names
    // them (relative to the scene file).
    std::vector<std::string> images;
};

// A two-colour checker over a surface: squares `size` wide in world units, laid over the two
// world axes across the surface's normal, so a floor is checked in x and z and a wall facing z in
// x and y. The square holding the world origin's corner has the surface's own colour.
struct Checker {
    Vector colour;
    double size = 0;  // 0: no checker

    // The surface's colour or the checker's at a point with the given normal.
    Vector colourAt(const Vector& own, const Vector& position, const Vector& normal) const;
};

struct Surface {
    std::string name;
    Vector colour{0.8, 0.8, 0.8};
    Checker checker;
    double luminosity = 0;
    double diffuse = 1;
    double specular = 0;
    double glossiness = 20;  // the specular exponent; the sample carries its inverse
    double mirror = 0;
    double transparency = 0;
    double refractiveIndex = 1;
    std::uint8_t special = 0;        // the special buffer's byte wherever this surface is seen
    std::vector<EffectUse> shaders;  // run in this order on every sample of the surface
};

enum class Shape { sphere, plane, box, card, grid };

struct ObjectShape {
    Shape shape = Shape::sphere;
    double radius = 1;          // sphere
    Vector size{1, 1, 1};       // box: edge lengths; card: width, height; grid: width, depth
    int divisions[2] = {8, 8};  // grid: cells along x and z
    int surface = 0;            // index into Scene::surfaces
    bool listed = true;         // false: rendered, but not among the scene's objects
    // Met by camera rays only: the rays effects trace, cast or shade, and shadow rays, pass
    // through it, so a screen showing what its shader traces from the camera does not stand in
    // that trace's way.
    bool cameraOnly = false;
    std::vector<EffectUse> displacement;  // grid only: at most one
    // Grid only: a grey image (as the scene names it) whose grey 0..1, under each point, times
    // heightScale raises that point. Empty: a flat grid.
    std::string heightImage;
    double heightScale = 1;
};

struct LightData {
    LightType type = lightPoint;
    Keyed<3> colour;
    int flags = 0;
    double range = 0;
};

struct CameraData {
    Keyed<1> zoom;
};

struct Item {
    ItemId id = nullptr;  // opaque and non-zero
    std::string name;
    ItemType type = itemObject;
    int parent = -1;    // index into Scene::items
    Keyed<3> position;  // world position
    Keyed<3> rotation;  // heading, pitch, bank in radians
    ObjectShape object;
    LightData light;
    CameraData camera;
};

// The widest and tallest frame a scene may ask for.
constexpr int maxFrameSide = 16384;

struct Scene {
    std::string file;  // where the scene came from; relative paths are taken from its folder

    int width = 320;
    int height = 240;
    int firstFrame = 1;
    int lastFrame = 1;
    double framesPerSecond = 24;

    std::vector<std::string> modules;  // module files, in load order
    std::vector<Item> items;           // in scene order
    std::vector<Surface> surfaces;
    std::vector<EffectUse> pixelFilters;  // in order, after shading
    std::vector<EffectUse> imageFilters;  // in order, after the pixel filters

    Vector backdrop{0, 0, 0};  // what a ray that hits nothing sees; with a gradient, the horizon
    // With a gradient, the backdrop runs from the horizon up to the zenith and down to the nadir,
    // linear in the height of the ray's direction.
    bool backdropGradient = false;
    Vector backdropZenith{0, 0, 0};
    Vector backdropNadir{0, 0, 0};
    Vector ambient{0, 0, 0};       // "LW Light Info" ambient
    float depthBackground = 1e6f;  // the depth buffer where nothing is hit
    bool strictBuffers = false;    // filters get only the buffers their flags ask for
    // Rays nest at most this deep: a sample this many rays from the camera traces nothing more.
    // Shaders that trace bundles (blurred metal facing blurred metal) branch at every bounce.
    int rayDepthLimit = 8;

    double timeOf(int frame) const { return frame / framesPerSecond; }
    // The backdrop a ray of unit direction sees.
    Vector backdropAlong(const Vector& direction) const;
    // Null when the id is no item of this scene.
    const Item* item(ItemId id) const;
    // The first camera (type 2) in scene order; null when there is none.
    const Item* camera() const;
    // A path named in the scene, taken from the scene file's folder unless it is absolute.
    std::string pathOf(const std::string& named) const;
    // The files the scene names for its render to read, as pathOf finds them: itself, its
    // effects' settings files and images, and its grids' height images.
    std::vector<std::string> filesNamed() const;
};

// Throws SceneError: a bad field, naming it, or a file that cannot be read (missing, a folder,
// larger than maxTextInputBytes of host/input_file.h), naming the file.
Scene loadScene(const std::string& path);
// The same from text; `file` names it in messages and anchors its relative paths.
Scene parseScene(const std::string& text, const std::string& file);
