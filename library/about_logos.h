// The two logos of the About panel, the same in every module: rows from the top, four bytes a
// pixel in the order A, R, G, B, A 255 throughout.
#pragma once

constexpr int leftLogoWidth = 160;
constexpr int rightLogoWidth = 191;
constexpr int logoHeight = 73;

// Made on first use; 160 x 73 and 191 x 73 pixels.
const unsigned char* leftLogoPixels();
const unsigned char* rightLogoPixels();
