#pragma once
// Decoding a colour JPEG in bands of rows, each band by its own decompressor on its own thread:
// where the bands start, how a band hands its rows over, and when a band gives its rows up to
// the band above.
#include "JpegOutcome.h"
#include "JpegRows.h"

#include <cstdint>
#include <span>
#include <vector>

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
