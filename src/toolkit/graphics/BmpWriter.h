#pragma once
// The bitmap file writer: explicit little-endian fields, one function per part of the file.
#include "Bitmap.h"
#include "FileIO.h"

#include <cstdint>
#include <vector>

// The whole file for the bitmap (info header, or the core header for a picture read with one);
// an empty bitmap gives no bytes at all.
std::vector<uint8_t> WriteBmp(const TBitmap& bitmap);

// The same file handed to `write` piece by piece, in order (the headers with the first rows,
// then further rows), so that a large picture never needs a second copy in memory; an empty
// bitmap gives no pieces.
void WriteBmp(const TBitmap& bitmap, const FileSink& write);
