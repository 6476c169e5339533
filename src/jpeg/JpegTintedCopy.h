#pragma once
// A JPEG file toned without decoding it: its luminance coefficients copied as they are and its
// chroma made one tint, through libjpeg-turbo's coefficient interface.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The picture's size, and the first warning the reading met (damaged or short data, filled in
// by the library), empty when none.
struct JpegTintedFile {
    int width = 0, height = 0;
    std::string warning;
};

// Takes the new file's bytes, held by the library until it returns, and what was read.
using JpegBytesTaker = std::function<void(std::span<const uint8_t> file, const JpegTintedFile& picture)>;

// What the new file holds in place of one of the input's APPn and COM segments, given its marker,
// its payload and the picture's size: the payload to write, or nothing to leave it out.
using JpegSegmentKeeper = std::function<std::optional<std::vector<uint8_t>>(int marker, std::span<const uint8_t> payload,
                                                                            int width, int height)>;

// Makes the file with its luminance component's quantised coefficients and quantisation table
// untouched, and two chroma components (added to a grey file, at the luminance's sampling) whose
// every block holds only its DC value, 8 x (tint), in a table whose DC step is 1: decoded, every
// chroma sample is 128 + Cb and 128 + Cr (clamped to 255). Everything else is the input's:
// sampling, progressive or sequential, arithmetic or Huffman coding, restart interval, density,
// and its APPn and COM segments (EXIF, XMP, the colour profile) as `keep` says; an empty `keep`
// keeps none.
// Raises EJPEG with the library's message when the file cannot be read or written, and when it
// is not YCbCr or grey (CMYK, RGB).
// `take` is called once, with the whole file, when it is made; what it raises goes through.
void TintJpegCoefficients(std::span<const uint8_t> file, int cb, int cr, const JpegSegmentKeeper& keep,
                          const JpegBytesTaker& take);
