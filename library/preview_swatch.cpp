#include "library/preview_swatch.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "library/boundary.h"
#include "library/color.h"
#include "library/module_frame.h"
#include "library/panel_helpers.h"
#include "library/vector.h"

namespace {
// True only while a swatch of this module paints.
bool drawing = false;

// Raised for one paint and lowered on every way out of it.
class PaintingNow {
public:
    PaintingNow() { drawing = true; }
    ~PaintingNow() { drawing = false; }
    PaintingNow(const PaintingNow&) = delete;
    PaintingNow& operator=(const PaintingNow&) = delete;
};

// ---- The settings, read from their controls or defaulted ---------------------------------------

struct PreviewSettings {
    Color colour{0.78431f, 0.78431f, 0.78431f, unitScale};
    float diffuse = 1.0f;
    float specular = 1.0f;
    bool checkers = false;
    float luminosity = 0.0f;
    int glossiness = 64;
    float sampleSize = 1.0f;
    float transparency = 0.0f;
    float mirror = 0.0f;
    float time = 0.0f;
    float refractiveIndex = 1.0f;
};

// A percentage or float control's double, narrowed to a float.
float floatOf(HostControl* control, float fallback) {
    if (control == nullptr) return fallback;
    ControlValue value{};
    // The type is set before get, so the control answers with a float.
    value.floatValue = {valueFloat, 0, 0};
    control->get(control, controlValue, &value);
    return static_cast<float>(value.floatValue.value);
}

float percentOf(HostControl* control, float fallback) {
    // The control holds a percentage: 75 becomes 0.75.
    return control == nullptr ? fallback : floatOf(control, 0) * 0.01f;
}

// Checkers and glossiness are read by their low 16 bits.
int lowBitsOf(HostControl* control, int fallback) {
    // Cast to a signed 16-bit value: 65535 reads as -1, and 1 stays 1.
    return control == nullptr ? fallback
                              : static_cast<std::int16_t>(controlInt(control, controlValue));
}

PreviewSettings settingsOf(const PreviewSwatch& swatch) {
    PreviewSettings s;
    if (swatch.colour != nullptr) {
        ControlValue value{};
        value.intTriple.type = valueIntTriple;
        swatch.colour->get(swatch.colour, controlValue, &value);
        const int* rgb = value.intTriple.value;
        // Each channel, from 0 to 255, is scaled by byteToUnit.
        s.colour = {static_cast<float>(rgb[0]) * byteToUnit,
                    static_cast<float>(rgb[1]) * byteToUnit,
                    static_cast<float>(rgb[2]) * byteToUnit, unitScale};
    }
    s.diffuse = percentOf(swatch.diffuse, s.diffuse);
    s.specular = percentOf(swatch.specular, s.specular);
    // Checkers falls back to 0, so without its control the background stays black.
    s.checkers = lowBitsOf(swatch.checkers, 0) != 0;
    s.luminosity = percentOf(swatch.luminosity, s.luminosity);
    s.glossiness = lowBitsOf(swatch.glossiness, s.glossiness);
    s.sampleSize = floatOf(swatch.sampleSize, s.sampleSize);
    s.transparency = percentOf(swatch.transparency, s.transparency);
    s.mirror = percentOf(swatch.mirror, s.mirror);
    s.time = floatOf(swatch.time, s.time);
    s.refractiveIndex = floatOf(swatch.refractiveIndex, s.refractiveIndex);
    return s;
}

// ---- The stand-alone sample --------------------------------------------------------------------

void put(double out[3], const Vector& v) {
    v.get(out);
}

// The sample at one sphere point, as the host would hand it to the shader.
void fillSample(ShadingSample& sample, int pixelX, int pixelY, const Vector& point,
                const PreviewSettings& s) {
    Vector normal = point;
    normal.normalize();
    sample.pixelX = pixelX;
    sample.pixelY = pixelY;
    put(sample.objectPosition, point);
    put(sample.worldPosition, point);
    put(sample.geometricNormal, normal);
    put(sample.worldNormal, normal);
    put(sample.raySource, Vector(0, 0, -4.0 * s.sampleSize));
    sample.cosine = normal.dot(Vector(0, 0, -1));
    sample.objectId = nullptr;
    sample.color[0] = s.colour.r;
    sample.color[1] = s.colour.g;
    sample.color[2] = s.colour.b;
    sample.luminosity = s.luminosity;
    sample.diffuse = s.diffuse;
    sample.specular = s.specular;
    sample.mirror = s.mirror;
    sample.transparency = s.transparency;
    sample.refractiveIndex = s.refractiveIndex;
    // In double: a glossiness of 0 gives an infinite inverse and a flat highlight.
    sample.inverseSpecularExponent = 1.0 / s.glossiness;
    sample.illuminate = previewIlluminate;
    sample.trace = previewBackdrop;
    sample.cast = previewCast;
    sample.shade = previewShade;
}

// A sphere pixel is tilted by a whole number of degrees, 0 to 90: the sine and cosine of each
// are worked out once, by Vector::rotateXDegrees itself, so the turn is the one it makes.
struct TiltTable {
    double sine[91], cosine[91];
    TiltTable() {
        for (int degrees = 0; degrees <= 90; ++degrees) {
            const double angle = degrees;
            Vector turned(0, 1, 0);
            // The turned vector's y and z are taken as the cosine and sine, so the table matches
            // rotateXDegrees exactly.
            turned.rotateXDegrees(&angle);
            cosine[degrees] = turned.y;
            sine[degrees] = turned.z;
        }
    }
};
const TiltTable tilts;

// The sphere point seen at (dx, dy) from the centre, dist pixels out of a radius of R.
Vector spherePoint(int dx, int dy, int dist, int radius, float sampleSize) {
    // Starts at the sphere's point nearest the ray source, which fillSample puts at (0, 0, -4 ×
    // sampleSize).
    Vector point(0, 0, -sampleSize);
    // For example, dist 20 of radius 40 gives 45 degrees: the centre gives 0 and the rim 90. paint
    // calls this only when dist ≤ radius, so the index stays within 0 to 90.
    const int tilt = (90 * dist) / radius;  // whole degrees, as the integers divide
    point.rotateX(&tilts.sine[tilt], &tilts.cosine[tilt]);
    if (dx != 0 || dy != 0) {
        // The screen angle from straight up to the pixel; the centre pixel is left unturned.
        const double turn = std::atan2(static_cast<double>(dx), static_cast<double>(-dy));
        point.rotateZRadians(&turn);
    }
    return point;
}

void paint(PreviewSwatch& swatch, HostControl* area, int mode) {
    // Raised for the whole paint, callbacks included, and lowered even if one of them throws.
    const PaintingNow painting;
    if (swatch.preDraw != nullptr) swatch.preDraw(area, swatch.argument, mode);
    PanelFuncs* panels = controlPanelFuncs(area);
    const PanelId panel = controlPanel(area);
    const PreviewSettings s = settingsOf(swatch);
    // The preview callback runs even without panel functions; only the drawing below needs them.
    if (swatch.preview != nullptr) swatch.preview(&swatch, swatch.argument, s.time, area);
    if (panels == nullptr) return;

    const auto X = static_cast<int>(controlInt(area, controlHotX));
    const auto Y = static_cast<int>(controlInt(area, controlHotY));
    const auto W = static_cast<int>(controlInt(area, controlHotWidth));
    const auto H = static_cast<int>(controlInt(area, controlHotHeight));
    // Three pixels of the width are kept out: W 43 gives a radius of 20.
    const int radius = (W - 3) / 2;
    // Below a radius of 1 there is no sphere to shade: only the background is painted.
    const bool sphere = radius >= 1;
    const auto pixel = panels->drawFuncs->pixel;

    ShadingSample sample;
    std::memset(&sample, 0, sizeof sample);
    // dx and dy start at -(W/2) and -(H/2): for W 43, dx runs from -21 to 21, centring the sphere
    // in the area.
    for (int y = Y, dy = -(H / 2); y < Y + H; ++y, ++dy) {
        for (int x = X, dx = -(W / 2); x < X + W; ++x, ++dx) {
            Color c(0, 0, 0, byteScale);
            if (s.checkers) {
                // Squares of 5 panel pixels alternate between greys of 100 and 200 on the byte
                // scale.
                const float grey = (x / 5 + y / 5) % 2 != 0 ? 100.0f : 200.0f;
                c = {grey, grey, grey, byteScale};
            }
            // Truncated to whole pixels; dist decides both whether the pixel is on the sphere and
            // its tilt.
            const int dist = static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
            if (sphere && dist <= radius) {
                fillSample(sample, x - X, y - Y, spherePoint(dx, dy, dist, radius, s.sampleSize),
                           s);
                // The first callback runs before the second, so by default previewDefaultShading
                // lights whatever colour the first left.
                swatch.shading1(swatch.argument, &sample);
                swatch.shading2(swatch.argument, &sample);
                // For example, a transparency of 0.25 lays 75% of the surface over the background.
                float t = static_cast<float>(1.0 - sample.transparency);
                if (radius - dist < 1) t *= 0.5f;  // the outermost ring shows half
                const Color surface(static_cast<float>(sample.color[0]),
                                    static_cast<float>(sample.color[1]),
                                    static_cast<float>(sample.color[2]), unitScale);
                c.blend(c, surface, t);
                if (sample.mirror != 0) {
                    double backdrop[3];
                    previewBackdrop(sample.worldPosition, sample.worldNormal, backdrop);
                    for (int i = 0; i < 3; ++i) {
                        float* channel = c[i];
                        *channel = static_cast<float>(*channel + sample.mirror * backdrop[i] * 255);
                    }
                }
                // Clamped before the int casts that the pixel call takes.
                c.clamp();
            }
            pixel(panel, static_cast<int>(c.r), static_cast<int>(c.g), static_cast<int>(c.b), x, y);
        }
    }
}

// ---- The built-in lighting's constants, made once per module -----------------------------------

struct DefaultLight {
    Vector direction{-0.577350269, 0.577350269, -0.577350269};
    Vector halfway;
    double halfwayLength;
    Color white{1, 1, 1, unitScale};
    Color ambient{0.25f, 0.25f, 0.25f, unitScale};
    DefaultLight() {
        // The halfway vector between the light and the view direction (0, 0, -1) drives the
        // highlight; its length is kept so the dot product can be divided down later.
        direction.midpoint(halfway, Vector(0, 0, -1));
        halfwayLength = halfway.length();
    }
};
const DefaultLight defaultLight;
}  // namespace

// ---- The swatch --------------------------------------------------------------------------------

void PreviewSwatch::init(PreviewShadingFunc* first, PreviewShadingFunc* second) {
    *this = {};
    shading1 = first != nullptr ? first : emptyFunction<void*, ShadingSample*>;
    shading2 = second != nullptr ? second : previewDefaultShading;
}

HostControl* PreviewSwatch::makeControl(const char* label, PanelFuncs* panels, PanelId panel,
                                        HostControl* previous, int size, int x, int y) {
    ControlDesc desc{};
    desc.area = {descArea, size, size};
    // The area is square, size by size.
    HostControl* area = addControlAfter(panels, panel, areaControlKind, &desc, label, previous);
    if (area == nullptr) return nullptr;
    setControlInt(area, controlEventCallback,
                  reinterpret_cast<std::intptr_t>(static_cast<ControlEventFunc*>(onEvent)));
    setControlInt(area, controlDrawCallback,
                  reinterpret_cast<std::intptr_t>(static_cast<ControlDrawFunc*>(draw)));
    // The swatch's address goes in as user data; draw and onEvent read it back as the swatch.
    setControlInt(area, controlUserData, reinterpret_cast<std::intptr_t>(this));
    // A position of 0 leaves the host's own layout in place.
    if (x != 0) setControlInt(area, controlX, x);
    if (y != 0) setControlInt(area, controlY, y);
    return area;
}

void PreviewSwatch::draw(HostControl* area, void* swatch, int mode) noexcept {
    guarded([&] {
        if (area != nullptr && swatch != nullptr) {
            paint(*static_cast<PreviewSwatch*>(swatch), area, mode);
        }
    });
}

void PreviewSwatch::onEvent(HostControl* area, void* data) noexcept {
    guarded([&] {
        auto* swatch = static_cast<PreviewSwatch*>(data);
        if (area == nullptr || swatch == nullptr) return;
        if (swatch->click != nullptr) swatch->click(area, swatch->argument);
        // Redrawn after the click handler, so the preview shows whatever the handler changed.
        area->draw(area, drawNormal);
    });
}

bool previewDrawing() {
    return drawing;
}

int previewIlluminate(ItemId, const double*, double directionOut[3], double colourOut[3]) {
    // The one fixed white light, pointing opposite to DefaultLight's direction.
    put(directionOut, Vector(0.577350269, -0.577350269, 0.577350269));
    put(colourOut, Vector(1, 1, 1));
    return 1;
}

double previewBackdrop(const double*, const double direction[3], double colourOut[3]) {
    const double y = direction[1];
    if (y > 0) {
        // For example, y 0.5 gives (60, 110, 160)/255, and straight down (y -1) gives (100, 80,
        // 60)/255.
        colourOut[0] = (y * 0 + (1 - y) * 120) / 255;
        colourOut[1] = (y * 40 + (1 - y) * 180) / 255;
        colourOut[2] = (y * 80 + (1 - y) * 240) / 255;
    } else {
        colourOut[0] = (-y * 100 + (1 + y) * 50) / 255;
        colourOut[1] = (-y * 80 + (1 + y) * 40) / 255;
        colourOut[2] = (-y * 60 + (1 + y) * 30) / 255;
    }
    return -1.0;
}

double previewCast(const double*, const double*) {
    return -1.0;
}

double previewShade(const double*, const double*, ShadingSample*) {
    return -1.0;
}

void previewDefaultShading(void*, ShadingSample* sample) {
    const DefaultLight& light = defaultLight;
    const Color K(static_cast<float>(sample->color[0]), static_cast<float>(sample->color[1]),
                  static_cast<float>(sample->color[2]), unitScale);
    const Vector N(sample->worldNormal[0], sample->worldNormal[1], sample->worldNormal[2]);
    const auto diffuse = static_cast<float>(sample->diffuse);
    Color A(0, 0, 0, unitScale);
    // Only light falling on the front (d > 0) adds the diffuse and highlight terms.
    const auto d = static_cast<float>(N.dot(light.direction));
    if (d > 0) {
        A += K * light.white * d * diffuse;
        // The sample stores the inverse exponent, so this inverts it back: glossiness 64 gives an
        // exponent of 64.
        const double highlight = std::pow(light.halfway.dot(N) / light.halfwayLength,
                                          1.0 / sample->inverseSpecularExponent);
        A += light.white * static_cast<float>(highlight * sample->specular);
    }
    // The ambient term is scaled by diffuse too, and luminosity adds the colour itself.
    A += K * light.ambient * diffuse;
    A += K * static_cast<float>(sample->luminosity);
    // Clamped before it replaces the sample's colour.
    A.clamp();
    sample->color[0] = A.r;
    sample->color[1] = A.g;
    sample->color[2] = A.b;
}
