// The marker shader's record and the callbacks it shares with the other commented shaders (Wet
// and Dry): every such record begins with the user comment, and its settings block is that
// comment alone, one 256-byte record in binary and text streams alike.
#pragma once

#include "library/host_interface.h"
#include "library/panel_services.h"
#include "library/settings_io.h"
#include "library/text.h"

struct StainShader {
    String comment;
};

constexpr int stainCommentRecord = 256;

// Each record type is destroyed as itself, so the shared callbacks are made per type.
template <class Record>
void stainDestroy(void* instance) noexcept {
    delete static_cast<Record*>(instance);
}

template <class Record>
int stainLoad(void* instance, const LoadStream* in) noexcept {
    static_cast<Record*>(instance)->comment = readComment(in, stainCommentRecord);
    return 0;
}

template <class Record>
int stainSave(void* instance, const SaveStream* out) noexcept {
    writeComment(static_cast<Record*>(instance)->comment, stainCommentRecord, out);
    return 0;
}

// Such a record's panel: "User comment:", Help opening helpPage and About, titled with the display
// name and the version. OK stores the comment typed, cut to 255 characters; Cancel keeps it.
int commentPanel(PanelFuncs* panels, const char* displayName, const char* helpPage,
                 String& comment);
