#pragma once
// A row of 16-bit red, green, blue samples as 8-bit blue, green, red, each sample made
// To8Bits(v, 65535): with AVX2 thirty-two pixels a step, otherwise one at a time.
#include <cstdint>

void Rgb16ToBgr(const uint16_t* rgb, int width, uint8_t* bgr);
