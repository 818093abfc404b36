// Stands in for the filter passes until they land: the output is the source, unfiltered.
#include "host/filter_passes.h"

void runPixelFilter(const PixelFilterHandler&, void*, const FrameBuffers& source,
                    FrameBuffers& output, const FilterPassOptions&, FilterPassLog&) {
    output = source;
}

void runImageFilter(const ImageFilterHandler&, void*, const FrameBuffers& source,
                    FrameBuffers& output, double, bool, const FilterPassOptions&, FilterPassLog&) {
    output = source;
}
