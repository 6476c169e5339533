#pragma once
// The one place that catches libjpeg-turbo's longjmp for every decompressor of this library, as
// the library's own example does. Internal to this library.
#include "JpegOutcome.h"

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
