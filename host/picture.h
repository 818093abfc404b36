// Rendered frames written out as pictures.
#pragma once

#include <string>

#include "host/frame_buffers.h"
#include "host/panel_picture.h"

// Writes the frame's colours (red, green, blue; alpha is a buffer for the filters, not part of
// the picture) as a PNG file. Throws std::runtime_error when the file cannot be written.
void writePng(const std::string& path, const FrameBuffers& frame);
// A panel's picture as a PNG file, the same way.
void writePng(const std::string& path, const PanelPicture& picture);
