/*
 * Reads a JSON scene into a Scene and answers the renderer's questions about it. readScene walks
 * the document through Field accessors, which throw FieldError on a bad value, and records every
 * key it asks for so that unknown keys can be refused at the end. parseScene and loadScene turn
 * those faults, and file faults, into SceneError. Animated values become Keyed tables in seconds,
 * which at() interpolates. Items get spaced opaque ids that Scene::item maps back to indices, and
 * named parents are linked only once every item has been read.
 */
#include "host/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

#include "host/input_file.h"
#include "host/json_field.h"
#include "host/paths.h"

using nlohmann::json;

// Linear between the two keys around the time and held at the ends. For keys (0, 0) and (2, 10),
// time 0.5 finds the key at 2, so f is 0.25 and the value is 2.5. An empty table gives all zeros.
template <int N>
std::array<double, N> Keyed<N>::at(double time) const {
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // upper_bound finds the first key strictly after the time, so a time equal to an inner key
    // takes that key as a with f of 0. The early returns guarantee that both after and after - 1
    // are real keys, and the strictly rising times enforced by keyed keep the divisor above 0.
    const auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                        [](double t, const Key& key) { return t < key.time; });
    const Key& b = *after;
    const Key& a = *(after - 1);
    const double f = (time - a.time) / (b.time - a.time);
    std::array<double, N> value;
    for (int i = 0; i < N; ++i) value[i] = a.value[i] + (b.value[i] - a.value[i]) * f;
    return value;
}
// Explicit instantiation lets other files use the one- and three-channel tables without seeing the
// template's body.
template struct Keyed<1>;
template struct Keyed<3>;

Vector Checker::colourAt(const Vector& own, const Vector& position, const Vector& normal) const {
    // A size of 0, or any value that is not above 0, leaves the surface its own colour.
    if (!(size > 0)) return own;
    // The axis the normal leans along most is the one the surface does not spread over.
    const double nx = std::fabs(normal.x), ny = std::fabs(normal.y), nz = std::fabs(normal.z);
    const int across = nx >= ny && nx >= nz ? 0 : ny >= nz ? 1 : 2;
    // With size 1, the point (0.5, 0, -0.5) on a floor gives cells 0 and -1. Since fmod(-1, 2) is
    // -1, the parity is -1, which is odd, so the checker colour is used. A negative remainder
    // still keeps the parity test right.
    long long parity = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (axis == across) continue;
        const double cell = std::floor(*position.at(axis) / size);
        // A cell that is not finite, from a huge or NaN coordinate, adds nothing to the parity.
        if (std::isfinite(cell)) parity += static_cast<long long>(std::fmod(cell, 2.0));
    }
    return parity % 2 == 0 ? own : colour;
}

namespace {
// Item ids are small numbers spaced apart, never 0, so a stray pointer is seen as no item.
constexpr std::uintptr_t firstItemId = 0x1000;
constexpr std::uintptr_t itemIdStep = 0x10;

// Index 0 gives 0x1000 and index 2 gives 0x1020. Scene::item reverses the mapping.
ItemId itemIdOf(std::size_t index) {
    return reinterpret_cast<ItemId>(firstItemId + itemIdStep * index);
}

// A constant [x, y, z] (or a number, for one channel), or {"keys": [{"frame": f, "value": v}]}.
template <int N>
Keyed<N> keyed(const Field& field, const std::array<double, N>& fallback, double fps) {
    Keyed<N> result;
    auto valueOf = [](const Field& v) {
        std::array<double, N> out;
        if constexpr (N == 1) {
            out[0] = v.number();
        } else {
            out = v.triple();
        }
        return out;
    };
    // An absent field becomes one key at time 0 holding the fallback, which at() holds for every
    // time.
    if (!field.present()) {
        result.keys.push_back({0, fallback});
    } else if (field.get().is_object()) {
        const Field keys = field["keys"];
        if (keys.array() == 0) keys.fail("at least one key");
        for (std::size_t i = 0; i < keys.array(); ++i) {
            const Field key = keys[i];
            key.object();
            // Frames become seconds here: frame 48 at 24 fps is time 2. A frame equal to the
            // previous key's is refused, as is an earlier one.
            const double time = key["frame"].number() / fps;
            if (!result.keys.empty() && !(time > result.keys.back().time)) {
                key["frame"].fail("a frame after the previous key's");
            }
            result.keys.push_back({time, valueOf(key["value"])});
        }
    } else {
        result.keys.push_back({0, valueOf(field)});
    }
    return result;
}

EffectUse effectUse(const Field& field, int defaultVersion,
                    const std::vector<std::string>& modules) {
    field.object();
    EffectUse use;
    use.where = field.name();
    use.module = field["module"].text();
    // The module must already be one of those the scene lists, so the modules array has to be read
    // before any effect.
    if (std::find(modules.begin(), modules.end(), use.module) == modules.end()) {
        field["module"].fail("one of the scene's modules");
    }
    use.server = field["server"].text();
    use.version = field["version"].integer(1, 1000, defaultVersion);
    if (field["settings"].present()) use.settingsFile = field["settings"].text();
    use.settingsMode =
        field["settingsMode"].choice({"binary", "text"}) == 0 ? streamBinary : streamText;
    const Field envelopes = field["envelopes"];
    for (std::size_t i = 0; i < envelopes.optionalArray(); ++i) {
        use.envelopes.push_back(envelopeKeys(envelopes[i]));
    }
    // Keyed envelopes replace envelope blocks in the settings block, so without a settings file
    // nothing would load them.
    if (!use.envelopes.empty() && use.settingsFile.empty()) {
        field["envelopes"].fail("a settings block beside it (\"settings\"), which loads them");
    }
    const Field images = field["images"];
    for (std::size_t i = 0; i < images.optionalArray(); ++i) use.images.push_back(images[i].text());
    return use;
}

std::vector<EffectUse> effectList(const Field& field, int defaultVersion,
                                  const std::vector<std::string>& modules) {
    std::vector<EffectUse> uses;
    for (std::size_t i = 0; i < field.optionalArray(); ++i) {
        uses.push_back(effectUse(field[i], defaultVersion, modules));
    }
    return uses;
}

// The versions a host of this kind offers each class, unless the scene names another.
constexpr int shaderVersion = 2;
constexpr int pixelFilterVersion = 3;
constexpr int imageFilterVersion = 2;
constexpr int displacementVersion = 2;

// Each field falls back to the Surface default when it is absent. The checker size stays 0,
// meaning no checker, unless a checker object is given; then its size defaults to 1.
Surface surface(const Field& field, const std::vector<std::string>& modules) {
    field.object();
    Surface s;
    s.name = field["name"].text();
    s.colour = field["colour"].vector(s.colour);
    if (field["checker"].present()) {
        const Field checker = field["checker"];
        checker.object();
        s.checker.colour = checker["colour"].vector(s.checker.colour);
        s.checker.size = checker["size"].positive(1);
    }
    s.luminosity = field["luminosity"].number(s.luminosity);
    s.diffuse = field["diffuse"].number(s.diffuse);
    s.specular = field["specular"].number(s.specular);
    s.glossiness = field["glossiness"].positive(s.glossiness);
    s.mirror = field["mirror"].unit(s.mirror);
    s.transparency = field["transparency"].unit(s.transparency);
    s.refractiveIndex = field["refractiveIndex"].positive(s.refractiveIndex);
    s.special = static_cast<std::uint8_t>(field["special"].integer(0, 255, 0));
    s.shaders = effectList(field["shaders"], shaderVersion, modules);
    return s;
}

void readObject(const Field& field, Item& item, const std::map<std::string, int>& surfaces,
                const std::vector<std::string>& modules) {
    ObjectShape& o = item.object;
    // The choice index is cast straight to Shape, so the list's order must match the enum's order.
    o.shape = static_cast<Shape>(field["shape"].choice({"sphere", "plane", "box", "card", "grid"}));
    const std::string surfaceName = field["surface"].text();
    const auto found = surfaces.find(surfaceName);
    // The failure throws, so the iterator is never read past the end.
    if (found == surfaces.end()) field["surface"].fail("the name of one of the scene's surfaces");
    o.surface = found->second;
    o.listed = field["listed"].boolean(true);
    o.cameraOnly = field["cameraOnly"].boolean(false);
    // The radius is read for every shape, so the key is never reported as unknown.
    o.radius = field["radius"].positive(1);
    switch (o.shape) {
        case Shape::box: {
            o.size = field["size"].vector({1, 1, 1});
            if (!(o.size.x > 0 && o.size.y > 0 && o.size.z > 0)) {
                field["size"].fail("three numbers above 0");
            }
            break;
        }
        case Shape::card:
        case Shape::grid: {
            const Field size = field["size"];
            if (size.present()) {
                if (size.array() != 2) size.fail("an array of two numbers");
                // A card or grid takes only a width and a height. A z of 0 replaces the default
                // depth, and an absent size keeps {1, 1, 1}.
                o.size = {size[0].number(), size[1].number(), 0};
                if (!(o.size.x > 0 && o.size.y > 0)) size.fail("two numbers above 0");
            }
            break;
        }
        default:
            break;
    }
    if (o.shape == Shape::grid) {
        const Field divisions = field["divisions"];
        if (divisions.present()) {
            if (divisions.array() != 2) divisions.fail("an array of two whole numbers");
            o.divisions[0] = divisions[0].integer(1, 1024);
            o.divisions[1] = divisions[1].integer(1, 1024);
        }
        if (field["displacement"].present()) {
            o.displacement.push_back(
                effectUse(field["displacement"], displacementVersion, modules));
        }
        if (field["heightImage"].present()) o.heightImage = field["heightImage"].text();
        o.heightScale = field["heightScale"].number(1);
    } else if (field["displacement"].present()) {
        field["displacement"].fail("no displacement: only a grid is displaced");
    } else if (field["heightImage"].present()) {
        field["heightImage"].fail("no height image: only a grid has heights");
    }
}

void readLight(const Field& field, Item& item, double fps) {
    LightData& l = item.light;
    l.type = field["light"].choice({"point", "distant"}) == 0 ? lightPoint : lightDistant;
    l.colour = keyed<3>(field["colour"], {1, 1, 1}, fps);
    l.flags = field["flags"].integer(0, 255, 0);
    l.range = field["range"].number(0);
}

// Parents are named; a chain that comes back to its start would never end for the effects that
// walk it, so it is refused here.
void linkParents(const Field& items, Scene& scene) {
    // emplace keeps the first item under a name, so a parent named by a duplicate name links to
    // the earlier item.
    std::map<std::string, int> byName;
    for (std::size_t i = 0; i < scene.items.size(); ++i) {
        byName.emplace(scene.items[i].name, static_cast<int>(i));
    }
    for (std::size_t i = 0; i < scene.items.size(); ++i) {
        const Field parent = items[i]["parent"];
        if (!parent.present()) continue;
        const auto found = byName.find(parent.text());
        if (found == byName.end()) parent.fail("the name of another item");
        scene.items[i].parent = found->second;
    }
    for (std::size_t i = 0; i < scene.items.size(); ++i) {
        int at = scene.items[i].parent;
        // Walks up from each item. With A's parent B and B's parent A, starting at A reaches B and
        // then A itself. The step count also stops a loop the start is not part of, such as C
        // under A in that pair.
        for (std::size_t steps = 0; at >= 0; ++steps, at = scene.items[at].parent) {
            if (at == static_cast<int>(i) || steps > scene.items.size()) {
                items[i]["parent"].fail("an item that is not its own ancestor");
            }
        }
    }
}
}  // namespace

const Item* Scene::item(ItemId id) const {
    const auto word = reinterpret_cast<std::uintptr_t>(id);
    // Any word below the first id or off the step grid is no item, for example 0x1018.
    if (word < firstItemId || (word - firstItemId) % itemIdStep != 0) return nullptr;
    const std::size_t index = (word - firstItemId) / itemIdStep;
    return index < items.size() ? &items[index] : nullptr;
}

Vector Scene::backdropAlong(const Vector& direction) const {
    if (!backdropGradient) return backdrop;
    const double height = direction.y;
    // A NaN height fails both tests and so also gets the horizon colour.
    if (!(height > 0 || height < 0)) return backdrop;  // level, or no direction at all
    const Vector& end = height > 0 ? backdropZenith : backdropNadir;
    // A height of 0.5 lies halfway from the horizon to the zenith. Heights beyond 1 in size are
    // held at the end colour.
    const double f = std::min(std::abs(height), 1.0);
    return backdrop + (end - backdrop) * f;
}

const Item* Scene::camera() const {
    for (const Item& i : items) {
        if (i.type == itemCamera) return &i;
    }
    return nullptr;
}

std::string Scene::pathOf(const std::string& named) const {
    if (isAbsolutePath(named)) return named;
    // Both slash kinds count. With file "scenes/demo.json", "tex.png" becomes "scenes/tex.png",
    // and a file with no folder leaves the name as it is.
    const std::size_t slash = file.find_last_of("/\\");
    return slash == std::string::npos ? named : file.substr(0, slash + 1) + named;
}

std::vector<std::string> Scene::filesNamed() const {
    // The scene file comes first, then the files of surface shaders, grids and filters in scene
    // order. Duplicates are kept.
    std::vector<std::string> files{file};
    const auto addEffects = [&](const std::vector<EffectUse>& uses) {
        for (const EffectUse& use : uses) {
            if (!use.settingsFile.empty()) files.push_back(pathOf(use.settingsFile));
            for (const std::string& image : use.images) files.push_back(pathOf(image));
        }
    };
    for (const Surface& surface : surfaces) addEffects(surface.shaders);
    for (const Item& item : items) {
        addEffects(item.object.displacement);
        if (!item.object.heightImage.empty()) files.push_back(pathOf(item.object.heightImage));
    }
    addEffects(pixelFilters);
    addEffects(imageFilters);
    return files;
}

namespace {
Scene readScene(const json& document, const std::string& file) {
    Scene scene;
    scene.file = file;
    // Every key the reading asks for is recorded here, so rejectUnknownKeys must run only after
    // the last read.
    AskedKeys asked;
    const Field root(document, "", scene.file, &asked);
    root.object();

    const Field frame = root["frame"];
    frame.object();
    scene.width = frame["width"].integer(1, maxFrameSide);
    scene.height = frame["height"].integer(1, maxFrameSide);
    scene.firstFrame = frame["first"].integer(-100000, 100000, 1);
    // The last frame may not come before the first and defaults to it, giving one frame.
    scene.lastFrame = frame["last"].integer(scene.firstFrame, 100000, scene.firstFrame);
    scene.framesPerSecond = frame["fps"].positive(24);

    const Field modules = root["modules"];
    for (std::size_t i = 0; i < modules.optionalArray(); ++i) {
        scene.modules.push_back(modules[i].text());
    }

    const Field backdrop = root["backdrop"];
    if (backdrop.get().is_object()) {
        scene.backdropGradient = true;
        scene.backdrop = backdrop["horizon"].vector(scene.backdrop);
        // The zenith and nadir default to the horizon colour just read, so a gradient with only a
        // horizon shows that horizon everywhere.
        scene.backdropZenith = backdrop["zenith"].vector(scene.backdrop);
        scene.backdropNadir = backdrop["nadir"].vector(scene.backdrop);
    } else {
        scene.backdrop = backdrop.vector(scene.backdrop);
    }
    scene.ambient = root["ambient"].vector(scene.ambient);
    scene.depthBackground =
        static_cast<float>(root["depthBackground"].number(scene.depthBackground));
    scene.strictBuffers = root["strictBuffers"].boolean(false);
    scene.rayDepthLimit = root["rayDepthLimit"].integer(0, 64, scene.rayDepthLimit);

    std::map<std::string, int> surfaceIndex;
    const Field surfaces = root["surfaces"];
    for (std::size_t i = 0; i < surfaces.optionalArray(); ++i) {
        scene.surfaces.push_back(surface(surfaces[i], scene.modules));
        // The index stored is the surface's position in scene.surfaces, which readObject later
        // uses as ObjectShape::surface. A repeated name is refused.
        if (!surfaceIndex.emplace(scene.surfaces.back().name, static_cast<int>(i)).second) {
            surfaces[i]["name"].fail("a name no other surface has");
        }
    }

    const Field items = root["items"];
    for (std::size_t i = 0; i < items.optionalArray(); ++i) {
        const Field field = items[i];
        field.object();
        Item& item = scene.items.emplace_back();
        item.id = itemIdOf(i);
        item.name = field["name"].text();
        item.type = static_cast<ItemType>(field["type"].choice({"object", "light", "camera"}));
        // A type must be given, not left to how the choice reads an absent key.
        if (!field["type"].present()) field["type"].fail("\"object\", \"light\" or \"camera\"");
        item.position = keyed<3>(field["position"], {0, 0, 0}, scene.framesPerSecond);
        item.rotation = keyed<3>(field["rotation"], {0, 0, 0}, scene.framesPerSecond);
        switch (item.type) {
            case itemObject:
                readObject(field, item, surfaceIndex, scene.modules);
                break;
            case itemLight:
                readLight(field, item, scene.framesPerSecond);
                break;
            case itemCamera:
                item.camera.zoom = keyed<1>(field["zoom"], {3.2}, scene.framesPerSecond);
                // A keyed zoom is checked key by key: interpolation between positive keys stays
                // positive.
                for (const auto& key : item.camera.zoom.keys) {
                    if (!(key.value[0] > 0)) field["zoom"].fail("a zoom above 0");
                }
                break;
        }
    }
    // Parents are linked only after the loop because an item may name a parent that comes later in
    // the list.
    linkParents(items, scene);
    if (scene.camera() == nullptr) items.fail("at least one item of type \"camera\"");

    scene.pixelFilters = effectList(root["pixelFilters"], pixelFilterVersion, scene.modules);
    scene.imageFilters = effectList(root["imageFilters"], imageFilterVersion, scene.modules);
    // A key misspelt would otherwise leave its effect silently out of the render.
    rejectUnknownKeys(document, asked, file);
    return scene;
}
}  // namespace

Scene parseScene(const std::string& text, const std::string& file) {
    try {
        return readScene(parseJson(text, file), file);
    } catch (const FieldError& fault) {
        throw SceneError(fault.what());
    }
}

Scene loadScene(const std::string& path) {
    std::string text;
    try {
        text = readInputFile(path, "scene file");
    } catch (const InputFileError& failure) {
        throw SceneError(failure.what());
    }
    return parseScene(text, path);
}
