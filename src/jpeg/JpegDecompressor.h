#pragma once
// The one place that catches libjpeg-turbo's longjmp for every decompressor of this library, as
// the library's own example does, and the steps that one decompressor and the bands share:
// setting the output and reading rows. Internal to this library.
#include "JpegOutcome.h"
#include "JpegRows.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>

#include <jpeglib.h>

// Runs `steps` on a decompressor that has read the headers of `data` and stops at a scan past
// JpegMostScans (its progress monitor). This function owns nothing but the decompression
// object, its error manager and its progress monitor, and `steps` must keep no C++ object with
// a destructor alive across a library call. Returns the fatal error (Code 0 for none) and the
// first warning.
JpegOutcome RunDecompressor(std::span<const uint8_t> data, const std::function<void(jpeg_decompress_struct&)>& steps);

// Sets a decompressor whose headers are read to decode at full size into `output`.
void ConfigureOutput(jpeg_decompress_struct& cinfo, JpegOutput output);

enum class RowsRead { BandEnd, Bottom, Stopped };

// Reads rows from the decompressor's next row up to `end` (clipped to the picture) straight into
// the caller's rows: as many as the library will give per call, or a step at a time when each
// step's rows are handed on.
RowsRead ReadRows(jpeg_decompress_struct& cinfo, uint8_t* const* rows, JDIMENSION end,
                  const JpegRowsReady& rowsReady);
