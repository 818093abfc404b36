// The probe service and the VelaTools_Services Global server that hands it out. Built once,
// linked into both modules that serve it; each keeps its own flags.
#include "landscape/probe_service.h"

#include <cmath>
#include <cstring>

#include "landscape/services.h"
#include "library/module_frame.h"

namespace {

// Unlocked: the host calls on one thread, and a probe nests exactly one shade call.
unsigned char hitFlag = 0;
unsigned char probeInFlight = 0;
// Handed to the host's shade function to fill; never read here.
ShadingSample probeSample{};

bool probe(const double from[3], ShadeFunc* shade, const double to[3], float* out) {
    if (from == nullptr || shade == nullptr || to == nullptr) return false;
    hitFlag = 0;
    const double d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const float length = static_cast<float>(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
    // Coincident points give no direction to shade along: nothing can lie between them.
    if (!(length > 0.0f)) return false;
    const double direction[3] = {d[0] / length, d[1] / length, d[2] / length};

    probeInFlight = 1;
    const float hit = static_cast<float>(shade(from, direction, &probeSample));
    probeInFlight = 0;

    if (hit < 0.0f) return false;
    if (hit < length && hitFlag != 0) return true;
    if (out != nullptr) *out = hit;
    return false;
}

bool probeActive() { return probeInFlight != 0; }

void setHit(unsigned char value) { hitFlag = value; }

}  // namespace

const ProbeService probeService = {probe, probeActive, setHit};

int servicesActivate(int version, GlobalFunc* /*globalFunc*/, void* local, void* /*serverData*/) {
    return activateGlobal(version, local, velaServicesGlobal, &probeService);
}
