#pragma once
// The picture of the colour plane: the chroma plane at the mid-grey luminance 128, Cb growing
// from left to right and Cr from bottom to top. The main window builds it at start-up instead
// of storing it, and shows it stretched to the plane control's height.
#include <cstdint>
#include <functional>
#include <vector>

constexpr int kColourPlaneWidth = 360;
constexpr int kColourPlaneHeight = 302;

// Writes the plane's pixels: `height` rows, each `width` * 3 bytes in the order blue, green,
// red, row y at row(y), top row first. At the stored size, kColourPlaneWidth x
// kColourPlaneHeight, they are the plane picture; a scaled screen gets the same plane computed
// at its device pixels: column x shows the Cb of x * 256 / width - 128 (the chroma axis of
// Tints.h), and the 100 bands are stretched to `height` rows.
void DrawColourPlane(int width, int height, const std::function<std::uint8_t*(int y)>& row);

// The same rows one after the other, with no padding.
std::vector<std::uint8_t> MakeColourPlanePixels(int width = kColourPlaneWidth, int height = kColourPlaneHeight);
