#pragma once
// A colour JPEG toned into its bitmap file while it decodes: rows are decoded into small rings
// and toned and written straight to their place in the file, with no picture-sized buffer. With
// processors to spare, a sequential picture is decoded in two stages (JpegPipeline.h), each
// reconstruction thread toning the rows it makes; another picture that splits is decoded in
// bands, each band toning its own rows; one too small for either gets a second thread for the
// toning and writing instead, so that they hide behind the decoding.
#include "ColourRule.h"
#include "FileIO.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

// The command's outputs are flushed to the disk only when they replace a file: a new output
// has nothing to lose, and a folder of them would otherwise wait for the disk file by file.
inline constexpr FlushPolicy kBatchFlush = FlushPolicy::WhenReplacing;

// The processors a picture may use: its own thread only (other pictures wait for the rest), or
// those to spare as well.
enum class JpegProcessors { One, Spare };

// Writes, in place of `path` and as atomically as the window's save, the very file the window
// saves for this JPEG converted with the table: a picture decoded to 24 bits, toned, with a
// fresh header. The JPEG must read as a 24-bit picture of width x height (a colour JPEG
// on a screen of more than 8 bits). Returns the decoder's first warning (damaged or cut-short
// data, filled in as the window fills it), empty when there was none. Raises the decoder's
// "JPEG error #%d", the writer's messages, BatchStopped when `stop` is set part way, or, with
// refuseWarnings, WarningRefused for a warning; no partial file is ever left.
std::string ToneJpegIntoBitmapFile(std::span<const uint8_t> jpeg, int width, int height, const TintTable& table,
                                   const OutputPath& path, const std::atomic<bool>& stop, JpegProcessors processors,
                                   bool refuseWarnings);

// Thrown when a run is stopped (Ctrl-C) before a picture is done; its output is left as it was.
struct BatchStopped {};

// Thrown under --strict for a picture whose reading met a warning, with the warning's cause as
// its message; its output is left as it was.
class WarningRefused : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
