#pragma once
// A 24-bit bitmap as a JPEG file, written with libjpeg-turbo's defaults (baseline, 4:2:0
// chroma sampling) at a given quality.
#include "Bitmap.h"

#include <cstdint>
#include <vector>

// The file's bytes for a 24-bit bitmap (quality 1..100). Raises EJPEG with the library's
// message code when it fails; an empty bitmap gives no bytes.
std::vector<uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality);
