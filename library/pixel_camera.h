// PixelCamera: the camera as a pixel filter sees it for one frame, and the ray of a pixel through
// it. The filters only get a pixel's position and its depth, so they rebuild the ray the host shot:
// the frame's centre looks along +z, its left edge lies at -aspect and its top row at +1, the
// frame sits at the zoom's distance, and the camera's rotation, summed over its parents, turns
// that direction: about Z by the negated bank, then about X by the pitch, then about Y by the
// heading.
#pragma once

#include "library/host_interface.h"
#include "library/vector.h"

class PixelCamera {
public:
    // The frame size from "LW Scene Info 2" (use 0). Without that record, or when it gives no
    // pixels, the previous size stays and the answer is false.
    bool takeFrameSize(GlobalFunc* gf);

    // The first camera of info (item type 2) at time: its world position, its rotation summed
    // over its parents, and its zoom from "LW Camera Info" (use 0). Without info, a camera or
    // "LW Camera Info" the camera sits at the origin unturned, the zoom stays, and the answer is
    // false.
    bool takeCamera(GlobalFunc* gf, const LWItemInfo* info, double time);

    // Whether a frame size has been taken: the ray of a pixel needs one.
    bool hasFrame() const { return frameWidth > 0 && frameHeight > 0; }

    // The unit direction of the ray through pixel (x, y); it starts at position. In double,
    // from the stored single-precision sines and cosines, so every filter turns it alike.
    Vector direction(double x, double y) const {
        Vector d((2 * x / frameWidth - 1) * aspect, 1 - 2 * y / frameHeight, zoom);
        const double sb = sinNegBank, cb = cosNegBank;
        const double sp = sinPitch, cp = cosPitch;
        const double sh = sinHeading, ch = cosHeading;
        d.rotateZ(&sb, &cb);
        d.rotateX(&sp, &cp);
        d.rotateY(&sh, &ch);
        d.normalize();
        return d;
    }

    int frameWidth = 0;
    int frameHeight = 0;
    float aspect = 1;  // frame width / frame height
    float zoom = 1;
    Vector position;
    float sinHeading = 0, cosHeading = 1;
    float sinPitch = 0, cosPitch = 1;
    float sinNegBank = 0, cosNegBank = 1;  // of the negated bank

private:
    void turnBy(const double rotation[3]);
};
