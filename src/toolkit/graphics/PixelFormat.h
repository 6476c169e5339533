#pragma once
// Pixel values to colours: palette look-up for 1, 4 and 8 bits, channel masks for 16 and 32
// bits, and whole rows of any depth rewritten as blue-green-red(-unused) rows.
#include "Bitmap.h"

#include <array>
#include <cstdint>
#include <span>

using TChannelMasks = std::array<uint32_t, 3>;  // red, green, blue

// The masks a 16- or 32-bit bitmap without bit fields uses: 5-5-5 and 8-8-8.
TChannelMasks DefaultMasks(int bitsPerPixel);

// Writes `width` pixels of a row of `sourceBits` per pixel as 3 (blue, green, red) or 4
// (blue, green, red, 0) bytes a pixel. Indexes outside the palette give black.
void ExpandRow(const uint8_t* source, int sourceBits, std::span<const TRGBQuad> palette,
               const TChannelMasks& masks, int width, uint8_t* destination, int destinationBytes);
