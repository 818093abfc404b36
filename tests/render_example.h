// The demo scenes of examples/, rendered as vela-host renders them.
#pragma once

#include <string>

#include "host/frame_buffers.h"
#include "host/renderer.h"
#include "host/scene.h"
#include "host/stand_in_host.h"

// A frame of the scene (its first unless one is named), rendered by a host of its own; log takes
// what the renderer logged.
inline FrameBuffers renderExample(const std::string& name, RenderLog& log, int frameNumber = -1) {
    StandInHost host;
    const Scene scene = loadScene(std::string(VELA_EXAMPLES_DIR) + "/" + name);
    Renderer renderer(scene, host);
    FrameBuffers frame = renderer.renderFrame(frameNumber < 0 ? scene.firstFrame : frameNumber);
    log = renderer.log();
    return frame;
}
