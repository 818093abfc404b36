// One preview swatch painted by the tests' swatch module over a shader instance of that module:
// the pixels it painted, read from the panel services' drawing log, by their offset from the
// swatch's centre.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <string>
#include <utility>

#include "host/loader.h"
#include "host/stand_in_host.h"

using SwatchPixel = std::array<int, 3>;

class SwatchPaint {
public:
    SwatchPaint(StandInHost& host, const Module& swatches, const std::string& server,
                void* instance) {
        host.panels.clearLogs();
        EXPECT_EQ(
            swatches.activate(shaderInterfaceClass, server, 2, StandInHost::globalFunc(), instance),
            activateOK);
        int left = INT_MAX, top = INT_MAX;
        for (const DrawCall& call : host.panels.drawing()) {
            if (call.kind != DrawCall::pixel) continue;
            painted[{call.x, call.y}] = {call.a, call.b, call.c};
            left = std::min(left, call.x);
            top = std::min(top, call.y);
        }
        EXPECT_EQ(painted.size(), 75u * 75u);
        centreX = left + 37;
        centreY = top + 37;
    }

    SwatchPixel at(int dx, int dy) const { return painted.at({centreX + dx, centreY + dy}); }

private:
    std::map<std::pair<int, int>, SwatchPixel> painted;
    int centreX = 0, centreY = 0;
};
