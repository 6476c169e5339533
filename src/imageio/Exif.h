#pragma once
// The orientation in EXIF data (its TIFF form, from the byte-order mark on): tag 0x0112 of the
// first directory.
#include <cstdint>
#include <span>
#include <vector>

// The orientation, 1 to 8; 1 when the data hold none or a value out of range, or do not read.
int ExifOrientation(std::span<const uint8_t> exif);

// Sets the orientation tag's value to 1 where the data hold one; nothing else changes.
void ResetExifOrientation(std::vector<uint8_t>& exif);

// EXIF data as HEIF and JPEG XL files store them, after a 32-bit big-endian offset to the
// byte-order mark, from the mark on; empty when the offset lies outside.
std::vector<uint8_t> ExifFromBox(std::span<const uint8_t> box);

// EXIF data as JPEG, WebP and HEIF files may wrap them ("Exif\0\0" first) without the wrapper.
std::span<const uint8_t> ExifWithoutHeader(std::span<const uint8_t> data);
