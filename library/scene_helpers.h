// Free functions over the host's item queries and directions that several effects share, and the
// image filters' pass-through of a frame.
#pragma once

#include "library/host_interface.h"
#include "library/text.h"

// ---- Items ------------------------------------------------------------------------------------

// Whether id is one of the scene's objects: shaders skip the preview's and other stand-alone
// objects. False when gf or id is null or "LW Item Info" is absent.
bool isSceneObject(GlobalFunc* gf, ItemId id);

// The rotation (heading, pitch, bank) of item added up, component by component, with that of
// every ancestor: angles are summed, never composed. The three forms differ only in what they
// leave in out when they cannot run:
// sumRotation writes nothing when gf, item or out is null or "LW Item Info" is absent;
void sumRotation(GlobalFunc* gf, ItemId item, double time, double out[3]);
// accumulatedRotationOf takes the table itself and writes nothing when info, item or out is null;
void accumulatedRotationOf(const LWItemInfo* info, ItemId item, double time, double out[3]);
// accumulatedRotation clears out before the lookup, so an absent "LW Item Info" leaves zeros.
void accumulatedRotation(GlobalFunc* gf, ItemId item, double time, double out[3]);

// The first item of the type (0 objects, 1 lights, 2 cameras), in scene order, whose name is
// exactly name; 0 when there is none, info is null or name is empty.
ItemId findItemByName(const String& name, const LWItemInfo* info, int type);

// ---- Heading and pitch of a direction ---------------------------------------------------------
// Single precision on purpose: the image map's projections are computed in floats, and their
// angles must round the same way.

// The heading of (x, y, z) about the Y axis; y is not used. Nothing when h is null.
void heading(float x, float y, float z, float* h);

// The heading as above, and the pitch above the XZ plane. Nothing when h or p is null.
void headingPitch(float x, float y, float z, float* h, float* p);

// ---- Image filters ----------------------------------------------------------------------------

// Whether an image filter's pass also reads the special buffer, for the filters whose flags ask
// for it.
enum class SpecialRow { notRead, read };

// The one pass of an image filter that works pixel by pixel, in the order every such filter
// keeps: the monitor (when there is one) is initialised with the height; for each row from the
// top the red, green, blue and alpha rows are fetched (and with SpecialRow::read the special
// row after them), each pixel's colour goes through recolour(const unsigned char in[3],
// unsigned char out[3]) (with the special row recolour(in, special, out), special the pixel's
// byte of it) and is set with setRGB, its alpha is set unchanged; after each row that is a
// multiple of 10 the monitor steps 10 (so 3 steps for 25 rows); done at the end. A row the host
// cannot give is left as it is.
template <SpecialRow special = SpecialRow::notRead, class Recolour>
void mapEveryPixel(const FilterFrame& frame, Recolour&& recolour) {
    constexpr bool readsSpecial = special == SpecialRow::read;
    ProgressMonitor* monitor = frame.monitor;
    if (monitor != nullptr) monitor->init(monitor->data, frame.height);
    for (int y = 0; y < frame.height; ++y) {
        const unsigned char* red = frame.row(bufferRed, y);
        const unsigned char* green = frame.row(bufferGreen, y);
        const unsigned char* blue = frame.row(bufferBlue, y);
        const unsigned char* alpha = frame.row(bufferAlpha, y);
        const unsigned char* specialRow = readsSpecial ? frame.row(bufferSpecial, y) : nullptr;
        if (red != nullptr && green != nullptr && blue != nullptr && alpha != nullptr &&
            (!readsSpecial || specialRow != nullptr)) {
            for (int x = 0; x < frame.width; ++x) {
                const unsigned char in[3] = {red[x], green[x], blue[x]};
                unsigned char out[3];
                if constexpr (readsSpecial) {
                    recolour(in, specialRow[x], out);
                } else {
                    recolour(in, out);
                }
                frame.setRGB(x, y, out);
                frame.setAlpha(x, y, alpha[x]);
            }
        }
        if (y % 10 == 0 && monitor != nullptr) monitor->step(monitor->data, 10);
    }
    if (monitor != nullptr) monitor->done(monitor->data);
}

// Writes the frame to the output unchanged, with the progress of mapEveryPixel. Nothing for a
// null frame.
void passThroughImage(const FilterFrame* frame);
