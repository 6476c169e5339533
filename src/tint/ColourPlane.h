#pragma once
// The picture of the colour plane: the chroma plane at the mid-grey luminance 128, Cb growing
// from left to right and Cr from bottom to top. The main window builds it at start-up instead
// of storing it, and shows it stretched to the plane control's height.
#include <cstdint>
#include <vector>

constexpr int kColourPlaneWidth = 360;
constexpr int kColourPlaneHeight = 302;

// The plane's pixels: kColourPlaneHeight rows, top row first, each kColourPlaneWidth * 3
// bytes in the order blue, green, red. A row (1,080 bytes) is already a multiple of 4 bytes,
// so the rows are laid out exactly as the rows of a 24-bit bitmap, with no padding.
std::vector<std::uint8_t> MakeColourPlanePixels();
