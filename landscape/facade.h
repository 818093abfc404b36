// VelaLandscape_Facade's instance record, shared by the shader and its panel.
#pragma once

#include <cstdint>

#include "library/acquired_global.h"
#include "library/host_interface.h"
#include "library/image_map.h"
#include "library/text.h"

constexpr char facadeDescription[] = "VelaLandscape Facade";

enum FacadeRotation : std::uint16_t { cylindrical = 0, spherical = 1 };

// The channels in the order the panel offers them, each with the flag that announces it.
enum FacadeChannel : std::uint16_t {
    colourChannel = 0,
    luminosityChannel,
    diffuseChannel,
    specularityChannel,
    reflectivityChannel,
    transparencyChannel,
    channelCount
};
constexpr int channelFlags[channelCount] = {shaderColor,    shaderLuminosity, shaderDiffuse,
                                            shaderSpecular, shaderMirror,     shaderTransparency};

class FacadeShader {
public:
    explicit FacadeShader(GlobalFunc* gf) : image(gf), itemInfo(gf, itemInfoGlobal) {}
    FacadeShader(const FacadeShader&) = delete;
    FacadeShader& operator=(const FacadeShader&) = delete;

    void copyFrom(const FacadeShader& from);
    void save(const SaveStream* out) const;
    void load(const LoadStream* in);
    void init() { image.loadImages(); }
    void cleanup() { image.clearImages(); }
    void newTime(double time) { frameTime = time; }
    int flags() const { return channel < channelCount ? channelFlags[channel] : 0; }
    void evaluate(ShadingSample& sample) const;
    // Where the sample's viewing ray meets the card, in image coordinates (0..1 across one
    // repetition, the pivot at 0.5, 0.5); false where it meets no card.
    bool project(const ShadingSample& sample, float& u, float& v) const;

    String comment;
    std::uint16_t rotation = cylindrical;
    std::uint16_t channel = colourChannel;
    float size = 1;
    ImageMap image;
    // This instance's own: a copy keeps the one it acquired.
    AcquiredGlobal<LWItemInfo> itemInfo;
    double frameTime = 0;
};
