// What the Beam pixel filter and the Beam shader share: two separate effects under one server
// name, with one display name, one description callback, and one first line of their settings
// blocks, the fog they weight their light by.
#pragma once

#include "library/color.h"
#include "library/envelope_ref.h"
#include "library/settings_io.h"

constexpr char beamDescription[] = "VelaLight Beam";

// Every line of both Beam blocks is a record of this many bytes.
constexpr int beamLineLength = 512;

// The description slot of both Beam servers.
const char* beamDescLine(void* instance);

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
