// VelaLandscape_Landscape's settings block written by hand for the tests, field by field in block
// order; the envelopes' keys are the host's to supply on load.
#pragma once

#include <string>
#include <vector>

#include "host/streams.h"
#include "library/settings_io.h"

struct Noise {
    int active = 0;
    float influence = 0.5f, scale, roughness = 0.5f, coverage = 0, yScale = 1;
};

struct Settings {
    std::string comment;
    float blur = 0;
    int world = 1;  // world coordinates unless a test says otherwise
    int stainActive = 0;
    float stainInfluence = 0.5f, thickness = 0.25f;
    Noise shape{.scale = 20}, positional{.scale = 2};
    int slopeActive = 0, slopeUpsideDown = 0;
    float slopeInfluence = 0.5f, angle = 90;
    int imageActive = 0, alpha = 1, red = 0, green = 0, blue = 0;
    float imageInfluence = 0.5f;
    int heightActive = 0, heightUpsideDown = 0;
    float height = 0, spread = 1, heightInfluence = 0.5f;
    int present[7] = {};  // envelopes: the host supplies their keys

    std::vector<unsigned char> block() const {
        BinarySaveStream out;
        const SaveStream* o = out.record();
        writeComment(comment.c_str(), 512, o);
        writeWord(blur, o);
        writeWord(world, o);
        writeWord(stainActive, o);
        writeWord(stainInfluence, o);
        writeWord(thickness, o);
        for (const Noise* n : {&shape, &positional}) {
            writeWord(n->active, o);
            for (float v : {n->influence, n->scale, n->roughness, n->coverage, n->yScale}) {
                writeWord(v, o);
            }
        }
        writeWord(slopeActive, o);
        writeWord(slopeUpsideDown, o);
        writeWord(slopeInfluence, o);
        writeWord(angle, o);
        for (int v : {imageActive, alpha, red, green, blue}) writeWord(v, o);
        writeWord(imageInfluence, o);
        writeWord(heightActive, o);
        writeWord(heightUpsideDown, o);
        writeWord(height, o);
        writeWord(spread, o);
        writeWord(heightInfluence, o);
        for (int p : present) writeWord(p, o);
        return out.bytes();
    }
};
