#pragma once
// The one place that catches libjpeg-turbo's longjmp for every decompressor of this library, as
// the library's own example does. Internal to this library.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>

#include <jpeglib.h>

// Runs `steps` on a decompressor that has read the headers of `data`. This function owns
// nothing but the decompression object and its error manager, and `steps` must keep no C++
// object with a destructor alive across a library call. Returns 0 or the fatal error's message
// code (warnings are ignored).
int RunDecompressor(std::span<const uint8_t> data, const std::function<void(jpeg_decompress_struct&)>& steps);
