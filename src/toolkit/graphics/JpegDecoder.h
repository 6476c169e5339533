#pragma once
// The libjpeg-turbo glue of TJPEGImage: plain functions whose library calls never let its
// longjmp cross a C++ object with a destructor. Each decoding function says what it met: the
// fatal error that stopped it, and the first warning about damaged or cut-short data, which the
// decoder makes good by filling in what is missing.
#include "JpegOutcome.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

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

// Parses the headers up to the first scan; the error that stopped it (Code 0 for none).
JpegMessage ReadJpegHeader(std::span<const uint8_t> data, JpegHeader& header);

// Colour pictures decoded to Bgr24 may be cut into bands of rows, each decoded at the same
// time by its own decompressor on its own thread over the same bytes: a band's decompressor
// skips to the band's first row (entropy decoding only) and writes only the band's rows. The
// rows, the error, the first warning and the partial picture of a damaged file are those of one
// decompressor.
// 8-bit outputs keep one decompressor: their quantizers carry dithering error from row to row.
struct JpegDecodeOptions {
    // The most bands: 0 for one per processor this process may run on, 1 for one decompressor.
    // Small pictures take one band whatever is asked, and no picture more than four.
    int Parts = 0;
};

// Told, after each step of a decompressor, that rows [from, to) are complete: at most
// JpegRowsPerStep rows, each step of a decompressor continuing its last. Returning false stops
// the decoding. Must not throw: it runs between the library's calls.
using JpegRowsReady = std::function<bool(int from, int to)>;
inline constexpr int JpegRowsPerStep = 16;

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

// The facts of a file that decide how to cut it into bands.
struct JpegBandLayout {
    int Height = 0;
    int64_t Pixels = 0;      // width x height
    int McuRowHeight = 8;    // rows of one MCU row: 8, or 16 when chroma is halved vertically
    // Progressive or non-interleaved: every band would entropy-decode the whole file before its
    // first row, so one decompressor is as fast and needs half the memory.
    bool AllScansFirst = false;
    double BytesPerPixel = 0;
};

// The first row of each band, 0 first, for at most `parts` (1 or more) bands that finish
// together: bands start on MCU-row boundaries, and as every band entropy-decodes the rows above
// it, lower bands are the shorter the more the file's bytes per pixel weigh. One band for small
// pictures and for files whose scans all come before the first row. `rowWork` is what the
// caller does with each row handed over (DecodeJpegBands' rowsReady), as a share of the
// decompressor's own work on it: rows cost every band the same, so it shortens the upper bands.
std::vector<int> JpegBandStarts(const JpegBandLayout& layout, int parts, double rowWork = 0);
// The same for a file, with `parts` as in JpegDecodeOptions; one band when its headers do not read.
std::vector<int> JpegBandStarts(std::span<const uint8_t> data, int parts, double rowWork = 0);

// When a band other than the first gives up while it skips to its first row, leaving its rows
// to the band above: when it and the first band have not had a processor each (the machine is
// busy), never, or always (the last two for tests).
enum class JpegBandYield { WhenBusy, Never, Always };

// Decodes a Bgr24 picture in the given bands (first rows ascending, the first 0; the last band
// runs to the bottom), the first on this thread, each other on a thread of its own. A band
// reaching the first row of a band that has not yet claimed its rows (still skipping, given up,
// or without a thread) decodes that band too. Returns the error of the topmost band that failed
// and the first warning of the topmost band that met one: every band reads the file from its
// start, so these are what one decompressor meets. With rowsReady, each band's rows are handed over as they come, from the
// band's own thread: calls for different bands may run at once, so rows may point into a ring
// of buffers for each band (a band that takes over the next one goes on in that band's rows).
// The error is JpegStopped when rowsReady stopped a band.
JpegOutcome DecodeJpegBands(std::span<const uint8_t> data, uint8_t* const* rows, std::span<const int> bandStarts,
                            JpegBandYield yield = JpegBandYield::WhenBusy, const JpegRowsReady& rowsReady = nullptr);
