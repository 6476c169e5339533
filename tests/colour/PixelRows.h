#pragma once
// Helpers shared by the monotone tests: a tint table whose entries all differ, so that a wrong
// luminance or a wrong byte order always shows, and the per-pixel rule written out plainly.
#include "ColourRule.h"
#include "Monotone.h"

#include <cstdint>
#include <vector>

// Red = i, green = 255 - i, blue = 97 * i mod 256: 256 different colours, no two bytes alike.
inline TintTable DistinctTable()
{
    TintTable table{};
    for (uint32_t i = 0; i < 256; ++i)
        table[i] = i | (255 - i) << 8 | ((97 * i) & 255) << 16;
    return table;
}

// One pixel as the conversion defines it: blue, green, red bytes -> table entry at luminance.
inline void ExpectedPixel(const uint8_t* src, uint8_t* dst, const TintTable& table)
{
    const uint32_t colour = table[Luminance(src[2], src[1], src[0])];
    dst[0] = static_cast<uint8_t>(colour >> 16);
    dst[1] = static_cast<uint8_t>(colour >> 8);
    dst[2] = static_cast<uint8_t>(colour);
}

inline std::vector<MonotoneKernel> AvailableKernels()
{
    std::vector<MonotoneKernel> kernels;
    for (MonotoneKernel kernel : {MonotoneKernel::Scalar, MonotoneKernel::Avx2, MonotoneKernel::Avx512})
        if (MonotoneKernelAvailable(kernel))
            kernels.push_back(kernel);
    return kernels;
}
