/*
 * Holds what both Beam effects share: the description callback, writing and reading the fog line,
 * and the fog's density and colour at a time. The envelope readers in beam.h fall back to the
 * stored values when no envelope exists.
 */
#include "light/beam.h"

const char* beamDescLine(void* /*instance*/) {
    return beamDescription;
}

void writeFogLine(LineWriter& line, float density, const Color& fogColour, bool hasDensityEnvelope,
                  bool hasColourEnvelope) {
    line << density << fogColour.r << fogColour.g << fogColour.b << fogColour.scale;
    line.blank() << hasDensityEnvelope << hasColourEnvelope;
    line.send(beamLineLength);
}

FogLineFlags readFogLine(LineReader& line, float& density, Color& fogColour) {
    // A failed reader leaves later targets as they were: these start as what no number reads as.
    short scale = 0;
    short hasDensityEnvelope = 0;
    short hasColourEnvelope = 0;
    line.next(beamLineLength) >> density >> fogColour.r >> fogColour.g >> fogColour.b >> scale >>
        hasDensityEnvelope >> hasColourEnvelope;
    // Only a scale read as exactly 1 means byte scale. A 0, whether written or left unread, gives
    // unit scale, and so does any other number.
    fogColour.scale = scale == 1 ? byteScale : unitScale;
    return {hasDensityEnvelope != 0, hasColourEnvelope != 0};
}

float densityAt(double time, float density, const EnvelopeRef& densityEnvelope) {
    if (!densityEnvelope.hasEnvelope()) return density;
    double value[3] = {density, 0, 0};
    // Of the three slots, only the first is read back as the density.
    densityEnvelope.evaluate(time, value);
    return static_cast<float>(value[0]);
}

Color fogColourAt(double time, const Color& fogColour, const EnvelopeRef& colourEnvelope) {
    Color colour = fogColour;
    if (colourEnvelope.hasEnvelope()) {
        double rgb[3] = {fogColour.r, fogColour.g, fogColour.b};
        colourEnvelope.evaluate(time, rgb);
        // The colour envelope's channels run 0 to 255, so the result is marked byte scale whatever
        // the fog colour's own scale was. toUnit then converts either case.
        colour = Color(static_cast<float>(rgb[0]), static_cast<float>(rgb[1]),
                       static_cast<float>(rgb[2]), byteScale);
    }
    return colour.toUnit();
}
