#pragma once
// The bitmap file writer: explicit little-endian fields, one function per part of the file.
#include "Bitmap.h"

#include <cstdint>
#include <vector>

// The whole file for the bitmap (info header, or the core header for a picture read with one);
// an empty bitmap gives no bytes at all.
std::vector<uint8_t> WriteBmp(const TBitmap& bitmap);
