#pragma once
// Facts of an ICC colour profile read from its header.
#include <cstdint>
#include <span>

// Whether the profile describes RGB pixels (its data colour space is "RGB "): only such a profile
// can go with the RGB pictures the writers make. False for anything too short to be a profile.
bool DescribesRgb(std::span<const uint8_t> icc);
