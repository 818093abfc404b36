// What the Beam pixel filter and the Beam shader share: two separate effects under one server
// name, with one display name, one description callback, and one first line of their settings
// blocks, the fog they weight their light by.
#pragma once

#include <vector>

#include "library/color.h"
#include "library/envelope_ref.h"
#include "library/settings_io.h"
#include "library/text.h"

constexpr char beamDescription[] = "VelaLight Beam";

// Every line of both Beam blocks is a record of this many bytes.
constexpr int beamLineLength = 512;

// The description slot of both Beam servers.
const char* beamDescLine(void* instance);

// ---- Settings: what the two instances keep and their panels edit ------------------------------

// The fog both effects weight their light by, and the comment.
struct BeamSettings {
    explicit BeamSettings(GlobalFunc* gf) : densityEnvelope(gf), colourEnvelope(gf) {}

    float density = 1.0f;
    Color fogColour{255, 255, 255, byteScale};
    EnvelopeRef densityEnvelope;
    EnvelopeRef colourEnvelope;  // three channels, 0 to 255
    String comment;
};

struct BeamFilterSettings : BeamSettings {
    using BeamSettings::BeamSettings;
    std::vector<String> selectedLights;  // in the user's order; names may repeat
};

struct BeamShaderSettings : BeamSettings {
    using BeamSettings::BeamSettings;
    String lightName;  // all or part of the name of the light whose colour the beam takes
};

// The settings of the instance the host hands each panel.
BeamFilterSettings& beamFilterSettings(void* instance);
BeamShaderSettings& beamShaderSettings(void* instance);

// ---- The fog line: "density red green blue scale  density-envelope colour-envelope" ----------

// Sends the line, two blanks before the flags.
void writeFogLine(LineWriter& line, float density, const Color& fogColour, bool hasDensityEnvelope,
                  bool hasColourEnvelope);

struct FogLineFlags {
    bool densityEnvelope = false;
    bool colourEnvelope = false;
};
// Reads the next record as the fog line: the density and the colour as floats, kept where they
// cannot be read; the scale 1 is byte scale, any other value, or none, unit scale; a flag that
// cannot be read is 0.
FogLineFlags readFogLine(LineReader& line, float& density, Color& fogColour);

// ---- The fog at a time ------------------------------------------------------------------------

// The density envelope's value at time where it exists, else the density.
float densityAt(double time, float density, const EnvelopeRef& densityEnvelope);
// The colour envelope's three values at time, byte-scaled, where it exists, else the fog colour;
// always brought to unit scale.
Color fogColourAt(double time, const Color& fogColour, const EnvelopeRef& colourEnvelope);
