#pragma once
// The monotone rewrite of 24-bit pixel rows: every pixel (bytes blue, green, red) becomes the
// tint table's colour at its luminance.
#include "ColourRule.h"

#include <cstdint>

// Rewrites the first 3 * width bytes of a row from src into dst; bytes after them (row
// padding) are neither read nor written. src may equal dst (rows must not otherwise overlap):
// each pixel is read before it is written. Uses the fastest variant the processor supports.
void MonotoneRow(const uint8_t* src, uint8_t* dst, int width, const TintTable& table);

// MonotoneRow for rows 0 .. height - 1 of a picture held as row pointers.
void MonotoneRows(const uint8_t* const* srcRows, uint8_t* const* dstRows, int height, int width,
                  const TintTable& table);

// The luminance of each pixel of a row (bytes blue, green, red): width bytes into dst. A
// monotone picture is its luminances and its tint table: dst indexes the table.
void LuminanceRow(const uint8_t* src, uint8_t* dst, int width);

// The instruction-set variants of MonotoneRow; all write identical bytes. Avx512 needs
// AVX-512 F, BW and VBMI; MonotoneRow picks it, else Avx2, else Scalar.
enum class MonotoneKernel { Scalar, Avx2, Avx512 };

bool MonotoneKernelAvailable(MonotoneKernel kernel);
// MonotoneRow with a chosen variant, which must be available.
void MonotoneRowWith(MonotoneKernel kernel, const uint8_t* src, uint8_t* dst, int width,
                     const TintTable& table);
