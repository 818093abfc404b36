// VelaWater_Wet's and VelaWater_Dry's one instance type, shared by the shaders and their panels.
#pragma once

#include <optional>

#include "library/host_interface.h"
#include "library/text.h"

constexpr char wetDescription[] = "VelaWater Wet";
constexpr char dryDescription[] = "VelaWater Dry";

struct WetDryShader {
    String comment;  // first, so that the Stain's destroy, load and save apply
    double cameraPosition[3] = {0, 0, 0};
    unsigned char busy = 0;  // this instance's own probe is in flight

    void newTime(double time);
    // Wet shows the sample, made opaque, where a marked surface lies between it and the camera
    // (showWhereMarked), Dry where none does; elsewhere each hides it.
    void evaluate(ShadingSample& s, bool showWhereMarked);

private:
    // Whether a marked surface lies between the sample and the camera; nothing when the sample
    // takes no part (outside the scene, or shaded for a probe already in flight).
    std::optional<bool> markedBetween(const ShadingSample& s);
};
