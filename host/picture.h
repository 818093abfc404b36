// Rendered frames written out as pictures.
#pragma once

#include <string>

#include "host/frame_buffers.h"

// Writes the frame's colours (red, green, blue; alpha is a buffer for the filters, not part of
// the picture) as a PNG file. Throws std::runtime_error when the file cannot be written.
void writePng(const std::string& path, const FrameBuffers& frame);
