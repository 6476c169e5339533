#pragma once
// A colour JPEG toned into its bitmap file while it decodes: rows are decoded into a small ring
// and each finished band is toned and written straight to its place in the file, with no
// picture-sized buffer. With a free processor a second thread does the toning and writing, so
// they hide behind the decoding.
#include "ColourRule.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

// Where the toning of the decoded rows runs: beside the decoding on a second thread when a
// processor is free, else on the decoding thread between its steps.
enum class JpegToning { OnDecodingThread, OnSecondThread };

// Writes, in place of `path` and as atomically as the window's save, the very file the window
// saves for this JPEG converted with the table: a picture decoded to 24 bits, toned, with a
// fresh header. The JPEG must read as a 24-bit picture of width x height (a colour JPEG
// on a screen of more than 8 bits). Raises the decoder's "JPEG error #%d", the writer's
// messages, or BatchStopped when `stop` is set part way; no partial file is ever left.
void ToneJpegIntoBitmapFile(std::span<const uint8_t> jpeg, int width, int height, const TintTable& table,
                            const std::string& path, const std::atomic<bool>& stop, JpegToning toning);

// Thrown when a run is stopped (Ctrl-C) before a picture is done; its output is left as it was.
struct BatchStopped {};
