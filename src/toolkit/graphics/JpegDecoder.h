#pragma once
// The libjpeg-turbo glue of TJPEGImage: two plain functions with C-style results so that
// the library's longjmp never crosses a C++ object with a destructor. Each returns 0 on
// success or the library's message code (err->msg_code) of the fatal error; warnings are
// ignored.
#include <cstdint>
#include <span>

struct JpegHeader {
    int Width = 0;
    int Height = 0;
    int Components = 0;
};

// How the pixels are delivered.
enum class JpegOutput {
    Bgr24,          // three bytes a pixel: blue, green, red
    Grey8,          // one-pass quantizer, 236 grey levels, Floyd-Steinberg dithering
    Colour8,        // two-pass quantizer, 236 colours, Floyd-Steinberg dithering
};

// The colour map of an 8-bit output.
struct JpegPalette {
    int Count = 0;
    uint8_t Red[256] = {}, Green[256] = {}, Blue[256] = {};
};

// Parses the headers up to the first scan.
int ReadJpegHeader(std::span<const uint8_t> data, JpegHeader& header);

// Decodes every scan at full size into rows[0 .. header height), row 0 at the top. Each row
// must hold the header's width in the output's pixel size. A palette is filled for 8-bit
// outputs.
int DecodeJpeg(std::span<const uint8_t> data, JpegOutput output, uint8_t* const* rows,
               JpegPalette& palette);
