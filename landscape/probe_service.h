// The probe service: the one link between effects at render time. A shader asks whether a
// stain-marked surface lies between a point and a target; the host shades what the probe ray
// meets, and that surface's marker reports the hit. Clients fetch the table from the host as the
// global "VelaTools_Services" (use 0); a null answer means no module serves it, and they skip
// their probe work.
#pragma once

#include "library/host_interface.h"

struct ProbeService {
    // True when the surface the ray from `from` toward `to` meets first, before `to`, carries a
    // marker. Otherwise false, and the distance of the hit (if any) goes to out when out is given.
    bool (*probe)(const double from[3], ShadeFunc* shade, const double to[3], float* out);
    // True only while a probe is inside the host's shade call.
    bool (*probeActive)();
    // A marker's report of its surface.
    void (*setHit)(unsigned char value);
};

// The table this module serves.
extern const ProbeService probeService;

// Whether a probe of the serving module is inside the host's shade call, asked through the host's
// lookup (use 0) at every call, as the probe-aware shaders ask before anything else: the surface
// is then shaded only for the prober, and they leave the sample as it came. A host that serves no
// "VelaTools_Services" has no probe in flight.
inline bool probeInFlight(GlobalFunc* gf) {
    if (gf == nullptr) return false;
    const auto* services =
        static_cast<const ProbeService*>(gf(velaServicesGlobal, globalTransient));
    return services != nullptr && services->probeActive();
}
