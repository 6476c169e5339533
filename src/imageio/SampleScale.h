#pragma once
// Samples of up to 16 bits made 8 bits.
#include <cstdint>

// A sample of up to 16 bits (at most `max`) at 8 bits: v x 255 / max, rounded to the nearest;
// for 16 bits that is (v x 255 + 32767) / 65535.
constexpr uint8_t To8Bits(uint32_t v, uint32_t max) { return uint8_t((v * 255 + max / 2) / max); }

// The same for a 16-bit sample with a multiplication and a shift, which vectorise.
constexpr uint8_t To8BitsFrom16(uint32_t v) { return uint8_t((v * 255 + 32895) >> 16); }

constexpr bool SameForEvery16BitSample()
{
    for (uint32_t v = 0; v < 65536; ++v)
        if (To8BitsFrom16(v) != To8Bits(v, 65535))
            return false;
    return true;
}
static_assert(SameForEvery16BitSample());
