#pragma once
// The metadata a JPEG file carries in its marker segments before the first scan: JFIF density,
// EXIF (APP1), XMP (APP1) and the colour profile (APP2, in numbered chunks).
#include "PictureRows.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// What the segments hold; whatever is damaged or missing is left out. Reads no further than
// the first scan.
PictureMetadata ReadJpegMetadata(std::span<const uint8_t> file);

// The marker of the segments that hold EXIF and XMP.
inline constexpr int kJpegApp1 = 0xE1;

// The signatures that open the EXIF and XMP segments, their zero bytes included.
inline constexpr std::string_view kJpegExifSignature{"Exif\0\0", 6};
inline constexpr std::string_view kJpegXmpSignature{"http://ns.adobe.com/xap/1.0/\0", 29};

// A marker segment holds at most this many bytes after its marker and length.
inline constexpr size_t kJpegMostSegmentBytes = 65533;
// The largest colour profile a file holds: 255 numbered APP2 chunks, each after a signature of
// 12 bytes, its number and the count.
inline constexpr size_t kJpegMostIccBytes = 255 * (kJpegMostSegmentBytes - 14);

// Whether a segment's payload opens with the signature.
bool SegmentOpens(std::span<const uint8_t> payload, std::string_view signature);

// A segment's payload: the signature, then the bytes it opens.
std::vector<uint8_t> JpegSegment(std::string_view signature, std::span<const uint8_t> payload);
