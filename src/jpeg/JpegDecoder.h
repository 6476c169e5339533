#pragma once
// The libjpeg-turbo glue of TJPEGImage: plain functions whose library calls never let its
// longjmp cross a C++ object with a destructor. Each decoding function says what it met: the
// fatal error that stopped it, and the first warning about damaged or cut-short data, which the
// decoder makes good by filling in what is missing.
#include "JpegOutcome.h"
#include "JpegRows.h"

#include <cstdint>
#include <span>

struct JpegHeader {
    int Width = 0;
    int Height = 0;
    int Components = 0;
};

// The colour map of an 8-bit output.
struct JpegPalette {
    int Count = 0;
    uint8_t Red[256] = {}, Green[256] = {}, Blue[256] = {};
};

// Parses the headers up to the first scan; the error that stopped it (Code 0 for none).
JpegMessage ReadJpegHeader(std::span<const uint8_t> data, JpegHeader& header);

// Colour pictures decoded to Bgr24 may be cut into bands of rows (JpegBands.h), each decoded at
// the same time by its own decompressor on its own thread over the same bytes: a band's
// decompressor skips to the band's first row (entropy decoding only) and writes only the band's
// rows. The rows, the error, the first warning and the partial picture of a damaged file are
// those of one decompressor.
// 8-bit outputs keep one decompressor: their quantizers carry dithering error from row to row.
struct JpegDecodeOptions {
    // The most bands: 0 for one per processor this process may run on, 1 for one decompressor.
    // Small pictures take one band whatever is asked, and no picture more than four.
    int Parts = 0;
};

// Decodes every scan (at most JpegMostScans) at full size into rows[0 .. header height), row 0
// at the top. Each row
// must hold the header's width in the output's pixel size. A palette is filled for 8-bit
// outputs. With rowsReady, finished rows can be used while the decoding goes on, with one
// decompressor whatever the options ask (DecodeJpegBands hands bands' rows over as they come);
// rows may then point into a ring of buffers that rowsReady frees up before letting the next
// step run.
JpegOutcome DecodeJpeg(std::span<const uint8_t> data, JpegOutput output, uint8_t* const* rows,
                       JpegPalette& palette, const JpegDecodeOptions& options = {},
                       const JpegRowsReady& rowsReady = nullptr);
