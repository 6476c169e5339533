#pragma once
// The bitmap file writer: explicit little-endian fields, one function per part of the file.
#include "Bitmap.h"
#include "FileIO.h"

#include <cstdint>
#include <string>
#include <vector>

// The whole file for the bitmap (info header, or the core header for a picture read with one);
// an empty bitmap gives no bytes at all.
std::vector<uint8_t> WriteBmp(const TBitmap& bitmap);

// The same file handed to `write` in one call as pieces in file order: the headers and colour
// table, then each row straight from the bitmap's memory (and its zero padding), so that no
// copy of the picture is made; an empty bitmap gives no call.
void WriteBmp(const TBitmap& bitmap, const FileSink& write);

// Writes the file to disk as WriteFileAtomically does (a temporary file in the same folder put
// in place once complete, with its messages), streaming the rows so that no second copy of the
// picture is made.
void SaveBmpFile(const TBitmap& bitmap, const std::string& path);
