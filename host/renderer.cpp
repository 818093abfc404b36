#include "host/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "host/filter_passes.h"
#include "host/finite.h"
#include "host/sample_fields.h"

namespace {
Renderer* active = nullptr;  // the renderer whose frame is being rendered

Vector unit(Vector v) {
    v.normalize();
    return v;
}

Vector times(const Vector& a, const Vector& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

Vector vectorOf(const double v[3]) {
    return {v[0], v[1], v[2]};
}

std::uint8_t toByte(double v) {
    return static_cast<std::uint8_t>(clampedToUnit(v) * 255 + 0.5);
}

// Snell's law at a surface whose normal n faces the incoming unit direction d; a total internal
// reflection mirrors instead.
Vector refracted(const Vector& d, const Vector& n, double eta) {
    const double cosI = -n.dot(d);
    const double k = 1 - eta * eta * (1 - cosI * cosI);
    if (k < 0) return d + n * (2 * cosI);
    return unit(d * eta + n * (eta * cosI - std::sqrt(k)));
}

Vector reflected(const Vector& d, const Vector& n) {
    return unit(d + n * (2 * (-d).dot(n)));
}

// The mirror ray of the unit d off a surface whose shading normal n is turned towards where d
// came from. A normal blended across a grid's triangles or bent by a shader can send the ray
// below the flat face it leaves, where it would run under the surface and meet its unlit back:
// such a ray is mirrored off the face itself.
Vector mirrored(const Vector& d, const Vector& n, const Vector& face) {
    const Vector r = reflected(d, n);
    const Vector outside = face.dot(d) > 0 ? -face : face;
    return r.dot(outside) > 0 ? r : reflected(d, outside);
}

// Sets the active renderer for the length of a frame; ray functions called outside one answer
// as if nothing were there.
class ActiveFrame {
public:
    explicit ActiveFrame(Renderer* renderer) : previous(active) { active = renderer; }
    ~ActiveFrame() { active = previous; }

private:
    Renderer* previous;
};
}  // namespace

// ---- The ray functions handed to every sample ---------------------------------------------------
// They take no context: the host keeps the current pixel and depth itself.

struct RayFunctions {
    static int illuminate(ItemId light, const double position[3], double directionOut[3],
                          double colourOut[3]) {
        Vector direction, colour;
        int lit = 0;
        if (active != nullptr && position != nullptr) {
            lit = active->illuminate(light, vectorOf(position), direction, colour);
        }
        if (directionOut != nullptr) direction.get(directionOut);
        if (colourOut != nullptr) colour.get(colourOut);
        return lit;
    }

    static double trace(const double position[3], const double direction[3], double colourOut[3]) {
        Vector colour = active != nullptr ? active->scene_.backdrop : Vector();
        double distance = -1;
        if (active != nullptr) active->logTrace(position, direction);
        std::optional<Ray> ray = rayOf(position, direction);
        if (ray) colour = active->traceColour(*ray, &distance);
        if (colourOut != nullptr) colour.get(colourOut);
        return distance;
    }

    static double cast(const double position[3], const double direction[3]) {
        std::optional<Ray> ray = rayOf(position, direction);
        return ray ? active->cast(*ray) : -1;
    }

    static double shade(const double position[3], const double direction[3], ShadingSample* out) {
        std::optional<Ray> ray = rayOf(position, direction);
        return ray && out != nullptr ? active->shade(*ray, *out) : -1;
    }

    // A finite direction of any length but zero will do, from any finite point; without a
    // renderer there is no ray. A call that makes none is counted.
    static std::optional<Ray> rayOf(const double position[3], const double direction[3]) {
        if (active == nullptr) return std::nullopt;
        if (position == nullptr || direction == nullptr) {
            ++active->log_.refusedRays;
            return std::nullopt;
        }
        const Vector p = vectorOf(position), d = vectorOf(direction);
        const double length = d.length();
        if (!(length > 0) || !std::isfinite(length) || !std::isfinite(p.length())) {
            ++active->log_.refusedRays;
            return std::nullopt;
        }
        return Ray{p, d * (1 / length)};
    }
};

// ---- Setting up: modules, globals, effects ------------------------------------------------------

Renderer::SceneImages::SceneImages(ImageList& list, std::string folder)
    : list(list), previousFolder(list.folder()) {
    list.setContentFolder(std::move(folder));
}

Renderer::SceneImages::~SceneImages() {
    for (ImageId image : loaded) list.clear(image);
    list.setContentFolder(previousFolder);
}

ImageId Renderer::SceneImages::load(const std::string& path) {
    ImageId image = list.load(path);
    if (image != nullptr) loaded.push_back(image);
    return image;
}

Renderer::Renderer(const Scene& scene, StandInHost& host)
    : scene_(scene), images(host.images, scene.pathOf("")), services(scene, host.globals) {
    for (const std::string& name : scene.modules) {
        const bool bareName = name.find_first_of("/\\.") == std::string::npos;
        modules.push_back(std::make_unique<Module>(bareName ? name : scene.pathOf(name)));
    }
    for (const Surface& surface : scene.surfaces) {
        std::vector<ShaderUse>& uses = shaders.emplace_back();
        for (const EffectUse& use : surface.shaders) {
            uses.push_back({makeEffect(use, EffectClass::shader)});
        }
    }
    for (const Item& item : scene.items) {
        if (item.type == itemObject && !item.object.heightImage.empty()) {
            raiseGrid(item, host.images);
        }
        const auto& displacement = item.object.displacement;
        displacements.push_back(displacement.empty()
                                    ? nullptr
                                    : makeEffect(displacement.front(), EffectClass::displacement));
    }
    for (const EffectUse& use : scene.pixelFilters) {
        pixelFilters.push_back(makeEffect(use, EffectClass::pixelFilter));
    }
    for (const EffectUse& use : scene.imageFilters) {
        imageFilters.push_back(makeEffect(use, EffectClass::imageFilter));
    }
    for (auto& uses : shaders) {
        for (ShaderUse& use : uses) use.effect->init();
    }
    for (auto& filter : pixelFilters) filter->init();
}

Renderer::~Renderer() {
    for (auto& uses : shaders) {
        for (ShaderUse& use : uses) use.effect->cleanup();
    }
    for (auto& filter : pixelFilters) filter->cleanup();
}

// Each point reads the image where it lies over it, the image's top row at the grid's far (+z)
// edge, blended between pixel centres.
void Renderer::raiseGrid(const Item& grid, ImageList& list) {
    const std::string& name = grid.object.heightImage;
    const ImageId image = images.load(scene_.pathOf(name));
    const ImageList::Image* entry = list.find(image);
    if (entry == nullptr)
        throw EffectError(scene_.file + ": cannot read the height image " + name + ": " +
                          images.failure());
    const int nx = grid.object.divisions[0], nz = grid.object.divisions[1];
    std::vector<double> heights;
    heights.reserve(std::size_t(nx + 1) * (nz + 1));
    for (int j = 0; j <= nz; ++j) {
        for (int i = 0; i <= nx; ++i) {
            const double x = 0.5 + (entry->width - 1) * double(i) / nx;
            const double y = 0.5 + (entry->height - 1) * double(nz - j) / nz;
            heights.push_back(list.greySpot(image, x, y, 1) * grid.object.heightScale);
        }
    }
    tracer.setHeights(grid, std::move(heights));
}

std::vector<std::string> Renderer::filesRead() const {
    std::vector<std::string> files = scene_.filesNamed();
    for (const auto& module : modules) files.push_back(module->path());
    files.insert(files.end(), images.filesRead().begin(), images.filesRead().end());
    return files;
}

const Module* Renderer::module(const std::string& name) const {
    for (std::size_t i = 0; i < scene_.modules.size(); ++i) {
        if (scene_.modules[i] == name) return modules[i].get();
    }
    return nullptr;
}

std::unique_ptr<Effect> Renderer::makeEffect(const EffectUse& use, EffectClass kind) {
    const Module* from = module(use.module);
    if (from == nullptr) throw EffectError(use.where + ": no module " + use.module);
    for (const std::string& path : use.images) {
        if (images.load(scene_.pathOf(path)) == nullptr) {
            throw EffectError(use.where + ": cannot read the image " + path + ": " +
                              images.failure());
        }
    }
    auto effect = std::make_unique<Effect>(*from, kind, use.server, use.version,
                                           use.where + " " + use.server);
    if (!effect->isLive()) {
        log_.notes.push_back(effect->label() + ": the activation left no create slot; " +
                             "the effect does nothing");
    }
    if (!use.settingsFile.empty()) {
        try {
            for (std::string& warning :
                 effect->load(scene_.pathOf(use.settingsFile), use.settingsMode, use.envelopes)) {
                log_.warnings.push_back(std::move(warning));
            }
        } catch (const std::runtime_error& failure) {
            throw EffectError(effect->label() + ": " + failure.what());
        }
    }
    return effect;
}

// ---- The frame ---------------------------------------------------------------------------------

FrameBuffers Renderer::renderFrame(int frame) {
    ActiveFrame activeFrame(this);
    time = scene_.timeOf(frame);
    tracer.place(services, time);
    placeLights();
    newTime(frame);
    displaceGrids();
    setCamera();

    FrameBuffers buffers(scene_.width, scene_.height, scene_.depthBackground);
    reporting = pixelReport ? &pixelReport : nullptr;
    raysBeforePixels = log_.rays;
    if (reporting != nullptr) pixelReport(0, 0);
    for (int y = 0; y < scene_.height; ++y) {
        for (int x = 0; x < scene_.width; ++x) {
            context = {x, y, 0, 0};
            const Ray ray = cameraRay(x, y);
            std::uint8_t* pixel = buffers.pixel(x, y);
            const std::optional<Hit> hit = nearest(ray, true);
            if (!hit) {
                const Vector backdrop = scene_.backdropAlong(ray.direction);
                pixel[0] = toByte(backdrop.x);
                pixel[1] = toByte(backdrop.y);
                pixel[2] = toByte(backdrop.z);
                pixel[3] = 0;
                continue;
            }
            const Vector colour = shadeHit(*hit, ray);
            pixel[0] = toByte(colour.x);
            pixel[1] = toByte(colour.y);
            pixel[2] = toByte(colour.z);
            pixel[3] = 255;
            buffers.depth[buffers.index(x, y)] = static_cast<float>(hit->distance);
            buffers.special[buffers.index(x, y)] = surfaceOf(hit->object).special;
        }
    }
    if (reporting != nullptr) {
        reporting = nullptr;
        pixelReport(scene_.width * scene_.height, log_.rays - raysBeforePixels);
    }

    const FilterPassOptions options{scene_.strictBuffers};
    auto pass = [&](Effect& filter, auto run) {
        if (!filter.isLive()) return;
        FrameBuffers output;
        FilterPassLog passLog;
        // The pass carries the depth and special buffers over: filters write colours only.
        run(filter, output, options, passLog);
        for (const std::string& error : passLog.errors) {
            log_.errors.push_back(filter.label() + ": " + error);
        }
        buffers = std::move(output);
    };
    for (auto& filter : pixelFilters) {
        pass(*filter,
             [&](Effect& f, FrameBuffers& out, const FilterPassOptions& o, FilterPassLog& l) {
                 runPixelFilter(f.pixelFilter(), f.instance(), buffers, out, o, l);
             });
    }
    for (auto& filter : imageFilters) {
        pass(*filter,
             [&](Effect& f, FrameBuffers& out, const FilterPassOptions& o, FilterPassLog& l) {
                 runImageFilter(f.imageFilter(), f.instance(), buffers, out, time, true, o, l);
             });
    }
    return buffers;
}

void Renderer::newTime(int frame) {
    for (auto& uses : shaders) {
        for (ShaderUse& use : uses) {
            use.effect->newTime(frame, time);
            use.flags = use.effect->flags();
        }
    }
    for (auto& displacement : displacements) {
        if (displacement) displacement->newTime(frame, time);
    }
    for (auto& filter : pixelFilters) filter->newTime(frame, time);
}

// Every point of a displaced grid passes through the displacement's evaluate, in world or object
// coordinates as its flags ask, before anything is shaded.
void Renderer::displaceGrids() {
    int object = 0;
    for (std::size_t i = 0; i < scene_.items.size(); ++i) {
        if (scene_.items[i].type != itemObject) continue;
        Effect* displacement = displacements[i].get();
        if (displacement != nullptr && displacement->isLive()) {
            const bool world = (displacement->flags() & displaceWorldCoordinates) != 0;
            std::vector<Vector> points = tracer.gridPoints(scene_.items[i]);
            for (Vector& p : points) {
                DisplacementRecord record{};
                const Vector given = world ? tracer.toWorld(object, p) : p;
                given.get(record.point);
                displacement->evaluate(&record);
                const Vector moved = vectorOf(record.point);
                p = world ? moved : tracer.toWorld(object, moved);
            }
            tracer.setGrid(object, points);
        }
        ++object;
    }
}

// The camera as the pixel filters see it: its sines, cosines, aspect and zoom kept as floats.
void Renderer::setCamera() {
    camera = {};
    const Item* item = scene_.camera();
    if (item == nullptr) return;
    const Vector r = services.summedRotationOf(*item, time);
    camera.position = SceneServices::positionOf(*item, time);
    camera.aspect = static_cast<float>(double(scene_.width) / scene_.height);
    camera.sinHeading = static_cast<float>(std::sin(r.x));
    camera.cosHeading = static_cast<float>(std::cos(r.x));
    camera.sinPitch = static_cast<float>(std::sin(r.y));
    camera.cosPitch = static_cast<float>(std::cos(r.y));
    camera.sinNegBank = static_cast<float>(std::sin(-r.z));
    camera.cosNegBank = static_cast<float>(std::cos(-r.z));
    camera.zoom = static_cast<float>(item->camera.zoom.at(time)[0]);
}

// Lights are asked for once per sample and light; what the envelopes give is taken once a frame.
void Renderer::placeLights() {
    lights.assign(scene_.items.size(), {});
    for (std::size_t i = 0; i < scene_.items.size(); ++i) {
        const Item& item = scene_.items[i];
        if (item.type != itemLight) continue;
        PlacedLight& light = lights[i];
        light.position = SceneServices::positionOf(item, time);
        if (item.light.type != lightPoint) {
            light.direction = Turn::of(services.summedRotationOf(item, time)).apply({0, 0, 1});
        }
        light.colour = SceneServices::colourOf(item, time);
    }
}

Ray Renderer::cameraRay(int x, int y) const {
    const double sx = x, sy = y;
    Vector d((2 * sx / scene_.width - 1) * camera.aspect, 1 - 2 * sy / scene_.height, camera.zoom);
    const double sb = camera.sinNegBank, cb = camera.cosNegBank;
    const double sp = camera.sinPitch, cp = camera.cosPitch;
    const double sh = camera.sinHeading, ch = camera.cosHeading;
    d.rotateZ(&sb, &cb);
    d.rotateX(&sp, &cp);
    d.rotateY(&sh, &ch);
    d.normalize();
    return {camera.position, d};
}

// ---- A hit: the sample, the shaders, the host's shading ----------------------------------------

std::optional<Hit> Renderer::nearest(const Ray& ray, bool cameraRay) {
    // Every ray passes here, so the progress is seen even within a pixel; counted in rays, it
    // costs next to nothing between reports.
    constexpr std::uint64_t raysPerReport = 1024;
    if (++log_.rays % raysPerReport == 0 && reporting != nullptr) {
        (*reporting)(context.pixelY * scene_.width + context.pixelX, log_.rays - raysBeforePixels);
    }
    return tracer.nearest(ray, cameraRay);
}

const Surface& Renderer::surfaceOf(int object) const {
    return scene_.surfaces[tracer.objects()[object].item->object.surface];
}

void Renderer::fillSample(const Hit& hit, const Ray& ray, ShadingSample& s) const {
    std::memset(&s, 0, sizeof s);
    const Surface& surface = surfaceOf(hit.object);
    s.pixelX = context.pixelX;
    s.pixelY = context.pixelY;
    tracer.toObject(hit.object, hit.position).get(s.objectPosition);
    hit.position.get(s.worldPosition);
    const Vector facing = hit.normal.dot(ray.direction) > 0 ? -hit.normal : hit.normal;
    facing.get(s.geometricNormal);
    // The pixel's footprint at the hit: a pixel spans 2 / height of the view at distance zoom.
    s.spotSize = hit.distance * 2 / (scene_.height * (camera.zoom > 0 ? camera.zoom : 1));
    ray.origin.get(s.raySource);
    s.cosine = hit.normal.dot(unit(ray.origin - hit.position));
    s.objectId = tracer.objects()[hit.object].item->id;
    hit.normal.get(s.worldNormal);
    surface.checker.colourAt(surface.colour, hit.position, hit.normal).get(s.color);
    s.luminosity = surface.luminosity;
    s.diffuse = surface.diffuse;
    s.specular = surface.specular;
    s.mirror = surface.mirror;
    s.transparency = surface.transparency;
    s.refractiveIndex = surface.refractiveIndex;
    s.inverseSpecularExponent = 1 / surface.glossiness;
    s.illuminate = RayFunctions::illuminate;
    s.trace = RayFunctions::trace;
    s.cast = RayFunctions::cast;
    s.shade = RayFunctions::shade;
}

// The shaders share the one record: what one leaves, the next is handed.
void Renderer::runShaders(int surface, ShadingSample& sample) {
    for (ShaderUse& use : shaders[surface]) {
        const ShadingSample before = sample;
        use.effect->evaluate(&sample);
        checkChanges(use, before, sample);
        checkFinite(use, sample);
    }
}

// A value that is not a finite number has no colour to give; the byte conversion takes it as
// 0 or 1, and the user is told once which effect left it.
void Renderer::checkFinite(ShaderUse& use, const ShadingSample& after) {
    if (use.reportedNonFinite) return;
    const char* field = nonFiniteOutput(after);
    if (field == nullptr) return;
    use.reportedNonFinite = true;
    log_.warnings.push_back(use.effect->label() + " left a " + field +
                            " that is not a finite number (NaN or infinite) in the sample");
}

void Renderer::checkChanges(ShaderUse& use, const ShadingSample& before,
                            const ShadingSample& after) {
    forEachUnannouncedChange(before, after, use.flags, [&](std::size_t field) {
        const std::uint32_t bit = 1u << field;
        if ((use.reported & bit) != 0) return;
        use.reported |= bit;
        log_.errors.push_back(use.effect->label() + " changed " + unannouncedChangeText(field));
    });
}

Vector Renderer::shadeHit(const Hit& hit, const Ray& ray) {
    ShadingSample sample;
    fillSample(hit, ray, sample);
    runShaders(tracer.objects()[hit.object].item->object.surface, sample);
    return hostShading(sample, ray, hit.face);
}

Vector Renderer::hostShading(const ShadingSample& s, const Ray& ray, const Vector& face) {
    const Vector colour = vectorOf(s.color);
    const Vector position = vectorOf(s.worldPosition);
    const Vector toViewer = -ray.direction;
    Vector normal = unit(vectorOf(s.worldNormal));
    const bool frontFace = normal.dot(toViewer) >= 0;
    const Vector facing = frontFace ? normal : -normal;

    Vector local = colour * s.luminosity + times(colour, scene_.ambient) * s.diffuse;
    for (const Item& item : scene_.items) {
        if (item.type != itemLight) continue;
        Vector travel, light;
        if (illuminate(item.id, position, travel, light) == 0) continue;
        const Vector l = -travel;
        const double lambert = facing.dot(l);
        if (!(lambert > 0)) continue;
        local += times(colour, light) * (s.diffuse * lambert);
        if (s.specular > 0 && s.inverseSpecularExponent > 0) {
            const double highlight = facing.dot(unit(l + toViewer));
            if (highlight > 0) {
                local += light * (s.specular * std::pow(highlight, 1 / s.inverseSpecularExponent));
            }
        }
    }

    const double mirror = s.mirror, transparency = s.transparency;
    Vector result = local * ((1 - mirror) * (1 - transparency));
    if (mirror > 0) {
        result += traceColour({position, mirrored(ray.direction, facing, face)}, nullptr) * mirror;
    }
    if (transparency > 0) {
        const double index = s.refractiveIndex > 0 ? s.refractiveIndex : 1;
        const double eta = frontFace ? 1 / index : index;
        const Vector through = refracted(ray.direction, facing, eta);
        result += traceColour({position, through}, nullptr) * ((1 - mirror) * transparency);
    }
    return result;
}

Vector Renderer::traceColour(const Ray& ray, double* distance) {
    if (distance != nullptr) *distance = -1;
    if (context.depth >= scene_.rayDepthLimit) return scene_.backdropAlong(ray.direction);
    const std::optional<Hit> hit = nearest(ray);
    if (!hit) return scene_.backdropAlong(ray.direction);
    if (distance != nullptr) *distance = hit->distance;
    const Context caller = context;
    ++context.depth;
    const Vector colour = shadeHit(*hit, ray);
    context = caller;
    return colour;
}

// ---- The ray functions' work -------------------------------------------------------------------

void Renderer::logTrace(const double position[3], const double direction[3]) {
    if (!keepingTraces) return;
    TraceCall call;
    if (position != nullptr) call.origin = vectorOf(position);
    if (direction != nullptr) call.direction = vectorOf(direction);
    call.depth = context.depth;
    log_.traces.push_back(call);
}

int Renderer::illuminate(ItemId id, const Vector& position, Vector& direction, Vector& colour) {
    direction = {};
    colour = {};
    const Item* light = scene_.item(id);
    if (light == nullptr || light->type != itemLight) return 0;
    const LightData& data = light->light;
    const PlacedLight& placed = lights[static_cast<std::size_t>(light - scene_.items.data())];
    double reach = -1;  // how far a shadow ray must stay clear; -1: all the way
    if (data.type == lightPoint) {
        const Vector d = position - placed.position;
        reach = d.length();
        direction = unit(d);
        if ((data.flags & lightLimitedRange) != 0 && reach > data.range) return 0;
    } else {
        direction = placed.direction;
    }
    if (reach == 0) {
        colour = placed.colour;
        return 1;
    }
    const std::optional<Vector> filter = shadowFilter({position, -direction}, reach);
    if (!filter) return 0;
    colour = times(placed.colour, *filter);
    return 1;
}

// Along the ray from the lit point to the light (reach away; -1: all the way), every surface
// met is shaded as that ray's sample, its source the lit point. An opaque one stops the light;
// a transparent one passes it on, filtered by the colour times the transparency that its shaders
// left. A surface whose base is opaque and whose shaders announce no transparency is opaque
// without being shaded. Past the depth limit of surfaces crossed, the light is stopped.
std::optional<Vector> Renderer::shadowFilter(const Ray& toLight, double reach) {
    Vector filter(1, 1, 1);
    Ray segment = toLight;
    double left = reach;
    for (int crossed = 0;; ++crossed) {
        const std::optional<Hit> hit = nearest(segment);
        if (!hit || (left >= 0 && !(hit->distance < left - selfHitEpsilon))) return filter;
        const int surface = tracer.objects()[hit->object].item->object.surface;
        if (!canBeTransparent(surface) || context.depth + crossed >= scene_.rayDepthLimit) {
            return std::nullopt;
        }
        ShadingSample sample;
        const Context caller = context;
        context.depth += crossed + 1;
        fillSample(*hit, toLight, sample);
        runShaders(surface, sample);
        context = caller;
        if (!(sample.transparency > 0)) return std::nullopt;
        filter = times(filter, vectorOf(sample.color) * sample.transparency);
        segment.origin = hit->position;
        if (left >= 0) left -= hit->distance;
    }
}

bool Renderer::canBeTransparent(int surface) const {
    if (scene_.surfaces[surface].transparency > 0) return true;
    for (const ShaderUse& use : shaders[surface]) {
        if ((use.flags & shaderTransparency) != 0) return true;
    }
    return false;
}

double Renderer::cast(const Ray& ray) {
    const std::optional<Hit> hit = nearest(ray);
    return hit ? hit->distance : -1;
}

double Renderer::shade(const Ray& ray, ShadingSample& out) {
    if (context.depth >= scene_.rayDepthLimit) return -1;
    const std::optional<Hit> hit = nearest(ray);
    if (!hit) return -1;
    const Context caller = context;
    ++context.depth;
    ++context.shadeNesting;
    log_.deepestShadeNesting = std::max(log_.deepestShadeNesting, context.shadeNesting);
    const int surface = tracer.objects()[hit->object].item->object.surface;
    if (keepingShades) log_.shades.push_back({scene_.surfaces[surface].name, context.shadeNesting});
    fillSample(*hit, ray, out);
    runShaders(surface, out);
    context = caller;
    return hit->distance;
}
