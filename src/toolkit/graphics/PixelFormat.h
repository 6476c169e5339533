#pragma once
// Pixel values to colours: palette look-up for 1, 4 and 8 bits, channel masks for 16 and 32
// bits, and whole rows of any depth rewritten as 5-5-5 or blue-green-red(-unused) rows.
#include "BmpFormat.h"

#include <array>
#include <cstdint>
#include <span>

// Writes `width` pixels of a row of `sourceBits` per pixel as 2 (5-5-5), 3 (blue, green, red)
// or 4 (blue, green, red, 0) bytes a pixel. Indexes outside the palette give black.
void ExpandRow(const uint8_t* source, int sourceBits, std::span<const TRGBQuad> palette,
               const TChannelMasks& masks, int width, uint8_t* destination, int destinationBytes);
