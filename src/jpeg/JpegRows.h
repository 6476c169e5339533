#pragma once
// How a JPEG decoding delivers its rows: the pixels' format, and the rows handed over while the
// decoding goes on.
#include <functional>

// How the pixels are delivered.
enum class JpegOutput {
    Bgr24,          // three bytes a pixel: blue, green, red
    Grey8,          // one-pass quantizer, 236 grey levels, Floyd-Steinberg dithering
    Colour8,        // two-pass quantizer, 236 colours, Floyd-Steinberg dithering
};

// Told, after each step of a decompressor, that rows [from, to) are complete: at most
// JpegRowsPerStep rows, each step of a decompressor continuing its last. Returning false stops
// the decoding. Must not throw: it runs between the library's calls.
using JpegRowsReady = std::function<bool(int from, int to)>;
inline constexpr int JpegRowsPerStep = 16;
