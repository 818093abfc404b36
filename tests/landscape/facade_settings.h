// VelaLandscape_Facade's binary settings block, written field by field as the tests give it.
#pragma once

#include <string>
#include <vector>

#include "host/streams.h"
#include "library/settings_io.h"

struct FacadeSettings {
    int rotation = 0;
    int channel = 0;
    float size = 1;
    std::string name;
    std::string comment;

    std::vector<unsigned char> block() const {
        BinarySaveStream out;
        const SaveStream* o = out.record();
        writeWord(rotation, o);
        writeWord(channel, o);
        writeWord(size, o);
        writeComment(name.c_str(), 512, o);
        writeComment(comment.c_str(), 512, o);
        return out.bytes();
    }
};
