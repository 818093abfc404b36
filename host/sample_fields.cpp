/*
 * Describes each field of a ShadingSample by its byte offset, its size and the shader flag that
 * may announce a change to it, and compares two samples field by field with that table. The table
 * is kept in record order, so the index a change report carries is a position in it and also names
 * the field in unannouncedChangeText. fieldChanged and shadeChanged tell what a shader call
 * altered, and nonFiniteOutput scans only the fields a flag can announce.
 */
#include "host/sample_fields.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace {
// A flag of 0 means no shader flag covers the field; nonFiniteOutput also uses it to skip fields
// that do not hold shader-written doubles.
constexpr int neverAnnounced = 0;

// offsetof and sizeof tie each entry to the record's real layout, so a member moved or resized in
// ShadingSample moves its entry with it.
#define VELA_FIELD(label, member, flag) \
    { label, offsetof(ShadingSample, member), sizeof(ShadingSample::member), flag }
const SampleField fields[] = {
    VELA_FIELD("pixel x", pixelX, neverAnnounced),
    VELA_FIELD("pixel y", pixelY, neverAnnounced),
    VELA_FIELD("object position", objectPosition, neverAnnounced),
    VELA_FIELD("world position", worldPosition, neverAnnounced),
    VELA_FIELD("second normal", geometricNormal, neverAnnounced),
    VELA_FIELD("spot size", spotSize, neverAnnounced),
    VELA_FIELD("ray source", raySource, neverAnnounced),
    VELA_FIELD("host bytes 112..119", hostOnly112, neverAnnounced),
    VELA_FIELD("host bytes 128..271", hostOnly128, neverAnnounced),
    VELA_FIELD("object id", objectId, neverAnnounced),
    VELA_FIELD("world normal", worldNormal, shaderNormal),
    VELA_FIELD("colour", color, shaderColor),
    VELA_FIELD("luminosity", luminosity, shaderLuminosity),
    VELA_FIELD("diffuse", diffuse, shaderDiffuse),
    VELA_FIELD("specular", specular, shaderSpecular),
    VELA_FIELD("mirror", mirror, shaderMirror),
    VELA_FIELD("transparency", transparency, shaderTransparency),
    VELA_FIELD("refractive index", refractiveIndex, shaderRefractiveIndex),
    VELA_FIELD("inverse specular exponent", inverseSpecularExponent, neverAnnounced),
    VELA_FIELD("illuminate function", illuminate, neverAnnounced),
    VELA_FIELD("trace function", trace, neverAnnounced),
    VELA_FIELD("cast function", cast, neverAnnounced),
};
#undef VELA_FIELD
// One bit per field and one for the shade function in the renderer's report mask.
static_assert(std::size(fields) < 32);
}  // namespace

std::span<const SampleField> sampleFields() {
    return fields;
}

bool fieldChanged(const ShadingSample& before, const ShadingSample& after,
                  const SampleField& field) {
    // The comparison is of raw bytes: 0.0 against -0.0 counts as a change, and a NaN rewritten
    // with the same bits does not.
    const auto* a = reinterpret_cast<const unsigned char*>(&before) + field.offset;
    const auto* b = reinterpret_cast<const unsigned char*>(&after) + field.offset;
    return std::memcmp(a, b, field.size) != 0;
}

const char* nonFiniteOutput(const ShadingSample& sample) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&sample);
    for (const SampleField& field : fields) {
        if (field.flag == neverAnnounced) continue;  // every field a shader writes is doubles
        // Stepping by one double checks each component of a vector field on its own; memcpy reads
        // it without relying on the field's alignment.
        for (std::size_t at = 0; at < field.size; at += sizeof(double)) {
            double value;
            std::memcpy(&value, bytes + field.offset + at, sizeof value);
            if (!std::isfinite(value)) return field.name;
        }
    }
    return nullptr;
}

bool shadeChanged(const ShadingSample& before, const ShadingSample& after) {
    // Leaving the pointer as it was or clearing it to null is no change; only a different,
    // non-null function is reported.
    return after.shade != before.shade && after.shade != nullptr;
}

std::string unannouncedChangeText(std::size_t index) {
    // An index one past the table stands for the shade function, as forEachUnannouncedChange
    // reports it.
    if (index >= sampleFields().size()) return "the shade function";
    return std::string("the ") + fields[index].name + " without announcing it in its flags";
}
