#pragma once
// The metadata a JPEG file carries in its marker segments before the first scan: JFIF density,
// EXIF (APP1), XMP (APP1) and the colour profile (APP2, in numbered chunks).
#include "PictureRows.h"

#include <cstdint>
#include <span>

// What the segments hold; whatever is damaged or missing is left out. Reads no further than
// the first scan.
PictureMetadata ReadJpegMetadata(std::span<const uint8_t> file);

// The signatures that open those segments.
inline constexpr char kJpegExifSignature[] = "Exif\0";        // and one more zero byte
inline constexpr char kJpegXmpSignature[] = "http://ns.adobe.com/xap/1.0/";  // and its zero byte
