// ImageMap: the library's image texture over the host's "LW Image List". It holds the file names
// of a colour image and an optional alpha image, keeps both loaded in the host's list while a
// render runs, and answers a colour and an opacity for a point of a surface through one of five
// projections, with falloff from a centre, movement over time, repeat and wrap. Its settings
// travel as the binary ImageMap block inside the owner's settings block, and its "Image Map" panel
// edits them in place, opened from a button on the owner's panel.
#pragma once

#include <cstdint>

#include "library/color.h"
#include "library/host_interface.h"
#include "library/panel_services.h"
#include "library/text.h"

enum ImageMapAxis : int { axisX = 0, axisY = 1, axisZ = 2 };

enum ImageMapProjection : int {
    projectionPlanar = 0,
    projectionCylindrical = 1,
    projectionSpherical = 2,
    projectionCubic = 3,
    projectionFront = 4
};

constexpr char imageListMissingText[] = "Cannot access LW Image List.";
constexpr char nullGlobalFuncText[] = "NULL GlobalFunc pointer.";

class ImageMap {
public:
    // Acquires "LW Image List" for the life of the map. Throws std::invalid_argument for a null
    // GlobalFunc and std::runtime_error when the host has no image list.
    explicit ImageMap(GlobalFunc* globalFunc);
    // Releases both images and the image list.
    ~ImageMap();
    ImageMap(const ImageMap&) = delete;
    // Copies the settings and names only; the images are loaded afresh when the source had its
    // colour image loaded.
    ImageMap& operator=(const ImageMap& other);

    // ---- Images -------------------------------------------------------------------------------

    // Loads the colour image, and the alpha image when it is named, at the end of the host's
    // list. False for an empty name or an image the host cannot load.
    bool loadImages();
    // The host's preparation call for each loaded image, once before rendering.
    void prepareImages();
    void clearImages();

    // The colour image's size as loaded; 0 by 0 without one.
    void imageSize(int* width, int* height) const;
    String imageName() const { return colourName; }
    // Releases both images first: they belong to the old name.
    void setImageName(const String& name);

    // ---- Evaluation ---------------------------------------------------------------------------

    // Once per frame, before that frame's evaluate calls: the time moves the texture, and the
    // frame size is what the front projection maps.
    void newTime(double time);

    // The colour image at a pixel, byte-scaled; black without an image. Coordinates outside the
    // image read its nearest edge pixel.
    Color pixel(int x, int y) const;
    // The colour image's grey value at a pixel; 0 without an image.
    std::uint8_t luma(int x, int y) const;

    // Per sample: the texture at pos. normal is read by the cubic projection only, the pixel
    // (sx, sy) by the front projection only; spot is the sample's spot size. The opacity falls
    // off from the centre without a floor, and is 0 where the texture does not reach. The colour
    // is unit-scaled with Texture Antialiasing and byte-scaled without.
    Color evaluate(const double pos[3], float* opacity, const double normal[3], int sx, int sy,
                   double spot) const;

    // ---- Settings block -----------------------------------------------------------------------

    // The binary ImageMap block; a text stream gets and gives nothing.
    void save(const SaveStream* out) const;
    // A name length that cannot be right (outside 1 to 4096, or longer than the block holds)
    // ends the block there and keeps both names as they were. The images are not touched.
    void load(const LoadStream* in);

    // ---- The "Image Map" panel ------------------------------------------------------------------

    // A "ButtonControl" with the label that opens this map's panel, taken as the control after
    // previous; it sets no position. Null when the host gives no control.
    HostControl* makeButton(const char* label, PanelFuncs* panels, PanelId panel,
                            HostControl* previous);
    // Releases both images, then builds the panel, runs it with the host's blocking open and
    // destroys it. OK writes every control back, hidden ones too; Cancel writes nothing. The
    // images stay released either way: the owner loads them again before its next render.
    // Without panel services nothing happens.
    void editPanel(PanelFuncs* panels);

    // ---- Settings, in block order -------------------------------------------------------------

    int axis = axisZ;
    int projection = projectionPlanar;
    // Handed to the host's spot lookups as their blend argument.
    std::uint16_t pixelBlending = 1;
    std::uint16_t widthRepeat = 1;
    std::uint16_t heightRepeat = 1;
    // Kept and saved only: the owner chooses which position it passes to evaluate.
    std::uint16_t worldCoordinates = 0;
    // 1: colour and alpha by the host's spot lookups; 0: by integer pixel.
    std::uint16_t textureAntialiasing = 1;
    std::uint16_t negativeImage = 0;
    std::uint16_t negativeAlpha = 0;
    float size[3] = {1, 1, 1};
    float falloff[3] = {0, 0, 0};  // opacity lost per unit of distance from the centre
    float velocity[3] = {0, 0, 0};
    float center[3] = {0, 0, 0};
    float widthWrap = 1.0f;   // repetitions around (cylindrical, spherical)
    float heightWrap = 1.0f;  // repetitions from pole to pole (spherical)

private:
    // Turns a position relative to the centre into texture coordinates; may zero the opacity.
    // False where the texture does not reach at all (a size or a frame size of 0).
    using Projection = bool (ImageMap::*)(const double rel[3], const double normal[3], int sx,
                                          int sy, float& u, float& v, float& opacity) const;
    bool planar(const double rel[3], const double normal[3], int sx, int sy, float& u, float& v,
                float& opacity) const;
    bool cylindrical(const double rel[3], const double normal[3], int sx, int sy, float& u,
                     float& v, float& opacity) const;
    bool spherical(const double rel[3], const double normal[3], int sx, int sy, float& u, float& v,
                   float& opacity) const;
    bool cubic(const double rel[3], const double normal[3], int sx, int sy, float& u, float& v,
               float& opacity) const;
    bool frontProjection(const double rel[3], const double normal[3], int sx, int sy, float& u,
                         float& v, float& opacity) const;
    // The planar mapping onto the face across axis k; false where a size of 0 leaves none.
    bool planarFace(int k, const double rel[3], float& u, float& v) const;

    double alphaAt(float u, float v, double spot) const;
    bool hasColourImage() const {
        return colourImage != nullptr && imageWidth > 0 && imageHeight > 0;
    }
    bool hasAlphaImage() const {
        return alphaImage != nullptr && alphaWidth > 0 && alphaHeight > 0;
    }

    String colourName;  // file name of the colour image
    String alphaName;   // file name of the alpha image; empty: none
    ImageId colourImage = nullptr;
    ImageId alphaImage = nullptr;
    GlobalFunc* globalFunc;
    ImageListFuncs* imageList;
    Projection project = &ImageMap::planar;
    double time = 0;
    int imageWidth = 0, imageHeight = 0;
    int alphaWidth = 0, alphaHeight = 0;
    int frameWidth = 0, frameHeight = 0;
};

// The event of a button made by ImageMap::makeButton: the map's panel, with the button's panel
// services. data is the ImageMap.
void imageMapButtonEvent(HostControl* button, void* data) noexcept;
// The event of the panel's "Texture Type:" popup: the popup and the twelve controls after it are
// shown or erased for the projection it shows; the names and their negative flags before it stay.
void onTextureTypeChanged(HostControl* popup, void* data) noexcept;
