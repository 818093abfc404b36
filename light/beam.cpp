#include "light/beam.h"

const char* beamDescLine(void* /*instance*/) {
    return beamDescription;
}
