// The fields of a shading sample and the shader flag that lets a shader change each: how the host
// tells that a shader wrote what its flags did not announce. The renderer checks every shader
// call with it, and the shader tests check their one sample with it.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "library/host_interface.h"

struct SampleField {
    const char* name;
    std::size_t offset;
    std::size_t size;
    int flag;  // 0: no flag lets a shader change it
};

// Every field but two, in record order. The cosine is missing on purpose: the refraction routine
// rewrites it on a back face. The shade function is checked apart (shadeChanged): a shader may
// clear it, but put nothing else there.
std::span<const SampleField> sampleFields();

// A change report: an index into sampleFields(), or sampleFields().size() for the shade
// function.
bool fieldChanged(const ShadingSample& before, const ShadingSample& after,
                  const SampleField& field);
bool shadeChanged(const ShadingSample& before, const ShadingSample& after);

// A shader that traces its surface's reflection itself hands the host a mirror of 0, so that the
// host adds no second reflection, and may do so without announcing the mirror (the Metal shader
// does); any other unannounced mirror value is a fault.
inline bool allowedUnannounced(int flags, const SampleField& field, const ShadingSample& after) {
    return field.flag == shaderMirror && (flags & shaderTracesRays) != 0 && after.mirror == 0;
}

// Calls report(index) for each field a shader with these flags changed without announcing it, in
// record order, the shade function last. Nothing is allocated: the renderer runs it per call.
template <class Report>
void forEachUnannouncedChange(const ShadingSample& before, const ShadingSample& after, int flags,
                              Report&& report) {
    const std::span<const SampleField> fields = sampleFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if ((flags & fields[i].flag) == 0 && fieldChanged(before, after, fields[i]) &&
            !allowedUnannounced(flags, fields[i], after)) {
            report(i);
        }
    }
    if (shadeChanged(before, after)) report(fields.size());
}

// The first field a shader may write (one its flags can announce) that holds a value that is not a
// finite number, by name ("colour"); null when all are finite.
const char* nonFiniteOutput(const ShadingSample& sample);

// What the host says of such a change: "the colour without announcing it in its flags", "the
// shade function".
std::string unannouncedChangeText(std::size_t index);
