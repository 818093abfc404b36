// The stand-in's OpenGL controls: whether this machine draws them for real, and how what an area
// drew, or its placeholder, goes into the panel's picture.
#include <algorithm>
#include <cstdio>

#include "host/panels.h"

// Computed once, on the first call, by trying to make a 1×1 offscreen context: an empty string
// means OpenGL works; otherwise the reason is printed to stderr a single time and kept for every
// later call.
const std::string& PanelServices::openGLUnavailable() {
    static const std::string why = [] {
        std::string reason;
        if (OffscreenGL::make(1, 1, reason) != nullptr) return std::string();
        std::fprintf(stderr, "vela-host: OpenGL controls show a placeholder: %s\n", reason.c_str());
        return reason;
    }();
    return why;
}

// With rgb, its bytes are copied row by row into the hot rectangle, three per pixel, so rgb must
// hold at least width × height × 3 bytes. Without it, the area gets a grey placeholder crossed by
// two light diagonals.
void PanelServices::drawGLArea(PanelControl& control, const std::vector<std::uint8_t>* rgb) {
    PanelPicture& picture = canvas(owner(control));
    const PanelRect& area = control.hot;
    if (rgb != nullptr) {
        const std::uint8_t* p = rgb->data();
        for (int y = 0; y < area.height; ++y) {
            for (int x = 0; x < area.width; ++x, p += 3) {
                picture.set(area.x + x, area.y + y, {p[0], p[1], p[2]});
            }
        }
        return;
    }
    picture.fill(area.x, area.y, area.width, area.height, {64, 64, 64});
    // Stepping along the longer side keeps each diagonal unbroken: for a 40×10 area, i runs from 0
    // to 39 and y moves down one row every four columns.
    const int steps = std::max(area.width, area.height);
    for (int i = 0; i < steps; ++i) {
        const int x = area.width * i / steps, y = area.height * i / steps;
        picture.set(area.x + x, area.y + y, panelColours::light);
        picture.set(area.x + area.width - 1 - x, area.y + y, panelColours::light);
    }
}
