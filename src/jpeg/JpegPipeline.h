#pragma once
// The pipelined decoder of sequential colour JPEGs: libjpeg-turbo's entropy decoder reads the
// coefficients on one thread, one iMCU row (the rows of one row of MCUs) at a time, into a ring
// of a few rows, while JpegReconstruction turns finished rows into pixels on other threads a row
// or two behind it. A decode then costs about its larger stage instead of their sum. The pixels
// and what the decoding met (its error, its first warning) are those of DecodeJpeg with one
// decompressor.
#include "JpegDecoder.h"
#include "JpegReconstruct.h"

#include <cstdint>
#include <functional>
#include <span>

// How a file is decoded in two stages.
struct JpegPipelinePlan {
    JpegLayout Layout;
    // Threads that only reconstruct; the entropy decoder's thread helps them whenever its ring
    // of rows is full, and joins them when it is done.
    int Workers = 1;
    JpegReconstructKernel Kernel = JpegFastestReconstructKernel();
};

// Plans a file's decoding in two stages, with `parts` as JpegDecodeOptions::Parts: false where
// it keeps DecodeJpeg (no processor to spare, no vector kernel, a file that is not a sequential
// colour file that JpegReconstruction takes, or one too small to gain). With parts 0, on a
// machine that has more threads to run than processors at that moment, both stages take turns
// on the calling thread.
bool PlanJpegPipeline(std::span<const uint8_t> data, int parts, JpegPipelinePlan& plan);

// Rows [from, to) of the picture are finished, in rows[0 .. to - from), which stay valid only
// during the call. Called from the reconstruction's threads, several at once, in no particular
// order. Returning false stops the decoding. Must not throw.
using JpegRowsDone = std::function<bool(int from, int to, const uint8_t* const* rows)>;

// Decodes a planned file to Bgr24 rows: into rows[0 .. height), or, with rowsDone, handing rows
// over as they come. Returns what it met, as DecodeJpeg does; the error is JpegStopped when
// rowsDone stopped it. After an error, the rows that the coefficients read so far make are there.
JpegOutcome DecodeJpegPipelined(std::span<const uint8_t> data, const JpegPipelinePlan& plan, uint8_t* const* rows);
JpegOutcome DecodeJpegPipelined(std::span<const uint8_t> data, const JpegPipelinePlan& plan, const JpegRowsDone& rowsDone);
