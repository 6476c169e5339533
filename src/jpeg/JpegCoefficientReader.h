#pragma once
// The libjpeg-turbo glue of the pipelined decoder's first stage: the library's entropy decoder
// (jpeg_read_coefficients) reads a file's quantised DCT coefficients one iMCU row at a time into
// storage that the caller lends block row by block row, and reports each row as it completes.
// Plain functions whose library calls never let its longjmp cross a C++ object with a
// destructor, as in JpegDecoder.h.
#include "JpegOutcome.h"
#include "JpegReconstruct.h"

#include <cstdint>
#include <span>

// Reads the headers into `layout`. True when the file suits JpegReconstruction: sequential,
// its first scan holding all three components of a YCbCr frame, with samplings that
// JpegReconstructs takes and their quantisation tables defined. False for any other file,
// and for headers the library refuses (its own decoder then meets the error).
bool ReadReconstructibleLayout(std::span<const uint8_t> data, JpegLayout& layout);

// Where the entropy decoder puts coefficients, and whom it tells of its progress. Called on
// the decoding thread, between the library's calls: must not throw.
class JpegCoefficientSink {
public:
    // Zeroed storage for block row `blockRow` of a component: its layout's BlocksWide blocks of
    // 64 coefficients (rounded up to whole MCUs). May wait until there is room; nullptr stops
    // the decoding.
    virtual int16_t* BlockRowToFill(int component, int blockRow) = 0;
    // iMCU rows 0 .. imcuRows - 1 hold their final coefficients.
    virtual void Completed(int imcuRows) = 0;

protected:
    ~JpegCoefficientSink() = default;
};

// Entropy-decodes a file that ReadReconstructibleLayout accepted, to its end, and returns what it
// met, as DecodeJpeg does: damaged data decodes as far as it goes and the rest as zero
// coefficients, with a warning. The error is JpegStopped when the sink stopped it.
JpegOutcome ReadJpegCoefficients(std::span<const uint8_t> data, JpegCoefficientSink& sink);
