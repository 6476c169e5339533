#pragma once
// The road of a picture through Tintara as plain functions, shared by the window and the batch
// command so that both write the same bytes: read a file into a picture, take its bitmap, tone
// it in one tint, write the bitmap file. Display-free: the screen's colour depth is a parameter.
#include "Bitmap.h"
#include "ColourRule.h"
#include "FileIO.h"
#include "Picture.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Reads a picture file of the kind its extension names (bmp, jpg, jpeg, ico, emf, wmf), held
// as it is for a screen of the given depth. Raises the reader's errors (see TPicture).
TPicture ReadPicture(const std::string& path, int screenBitsPerPixel);
// The same for a file's bytes of a known kind.
TPicture ReadPicture(std::span<const uint8_t> bytes, PictureKind kind, int screenBitsPerPixel);
TPicture ReadPicture(std::vector<uint8_t>&& bytes, PictureKind kind, int screenBitsPerPixel);

// The picture as a bitmap sharing its rows (a JPEG decodes here, once); an empty bitmap for an
// empty picture. Raises EConvertError for a graphic with no bitmap (icons, metafiles), and a
// JPEG's decoding error.
TBitmap BitmapOf(const TPicture& picture);

// The monotone of a bitmap: 24 bits per pixel, every pixel the table's colour for its
// luminance, row padding kept. Rows shared with another bitmap are read, never written.
TBitmap ToneBitmap(TBitmap bitmap, const TintTable& table);

// The bitmap file's bytes, and the same file written in place of `path` without ever leaving
// a partial file (the writer's messages on failure).
std::vector<uint8_t> BitmapFileBytes(const TBitmap& bitmap);
void WriteBitmapFile(const TBitmap& bitmap, const OutputPath& path, FlushPolicy flush = FlushPolicy::Always);
