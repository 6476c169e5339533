#pragma once
// Rows of samples as the format libraries give them, made into the rows sources hand over:
// blue, green, red and a separate alpha row, 8 bits each.
#include "PictureRows.h"
#include "SampleScale.h"

#include <cstdint>
#include <vector>

// Sample i of a row of samples of 1, 2 or 4 bits, packed from the high bits of each byte.
inline unsigned PackedSample(const uint8_t* row, size_t i, int bits)
{
    const size_t bit = i * size_t(bits);
    return (row[bit / 8] >> (8 - bits - int(bit % 8))) & ((1u << bits) - 1);
}

// Interleaved pixels of 1 (grey), 2 (grey, alpha), 3 (red, green, blue) or 4 (red, green, blue,
// alpha) samples of `bits` bits, 8 in a byte or 9 to 16 in two (in the machine's byte order),
// into a colour row and, when alpha is not null, an alpha row; a picture without alpha samples
// gets opaque alpha.
void SplitPixels(const uint8_t* samples, int channels, int bits, int width, uint8_t* bgr, uint8_t* alpha);

// A colour row (and its alpha row, or null) as interleaved red, green, blue (and alpha) samples.
void InterleaveRgb(const uint8_t* bgr, const uint8_t* alpha, int width, uint8_t* samples);

// A band of rows that a source fills and hands over.
class BandRows {
public:
    BandRows(int width, int rows, bool alpha);
    uint8_t* Colour(int i) { return colourRows_[size_t(i)]; }
    uint8_t* Alpha(int i) { return alphaRows_.empty() ? nullptr : alphaRows_[size_t(i)]; }
    // Rows 0 .. count - 1 as picture rows from .. from + count - 1.
    RowBand Band(int from, int count) const;

private:
    std::vector<uint8_t> colour_, alpha_;
    std::vector<uint8_t*> colourRows_, alphaRows_;
};

// The shape of a bitmap made 24 bits as the window's conversion makes it (SetBitsPerPixel),
// with the layout the window's save keeps.
PictureShape BitmapShape(const TBitmap& bitmap);

// A bitmap's rows as the window's conversion makes them 24 bits, handed over a band at a time:
// a 24-bit bitmap's own rows, any other's converted a few hundred kilobytes at a time, so that
// the picture is never held twice. False when the taker stopped the reading.
bool HandBitmapRows(const RowTaker& take, const TBitmap& bitmap);
