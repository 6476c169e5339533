/*
 * Tells from an ICC header's colour space whether a profile is RGB.
 */
#include "ColourProfile.h"

#include <cstring>

bool DescribesRgb(std::span<const uint8_t> icc)
{
    constexpr size_t kColourSpaceAt = 16;
    return icc.size() >= 128 && std::memcmp(icc.data() + kColourSpaceAt, "RGB ", 4) == 0;
}
