// Free functions over the host's item queries that several effects share, and the image filters'
// pass-through of a frame.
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

// ---- Image filters ----------------------------------------------------------------------------

// Writes the frame to the output unchanged, reporting progress as every image filter does: init
// with the height, step(10) after each row that is a multiple of 10 (so 3 steps for 25 rows),
// done.
void passThroughImage(const FilterFrame* frame);
