/*
 * Converts between file sample layouts and the picture rows of 8-bit blue, green, red with
 * separate alpha. SplitPixels unpacks rows of one to four channels, and InterleaveRgb packs rows
 * back into red, green, blue with optional alpha. BandRows owns storage for a band of rows
 * together with the pointer arrays that a RowBand refers to. BitmapShape and HandBitmapRows let a
 * TBitmap serve as a row source, handing its rows over in bands and converting any rows that are
 * not 24-bit.
 */
#include "SampleRows.h"

#include "Rgb16Row.h"

#include <algorithm>
#include <cstring>

namespace {

// One loop for each layout, so that the compiler makes each a plain vector loop.
template <int Channels, bool WithAlpha, typename Sample, typename ToByte>
void Split(const Sample* s, int width, uint8_t* bgr, uint8_t* alpha, ToByte to8)
{
    for (int x = 0; x < width; ++x, s += Channels, bgr += 3) {
        // Three or four channels are taken as red, green, blue and reordered; one or two channels
        // are grey, copied into all three bytes.
        if constexpr (Channels >= 3) {
            bgr[0] = to8(s[2]);
            bgr[1] = to8(s[1]);
            bgr[2] = to8(s[0]);
        } else {
            bgr[0] = bgr[1] = bgr[2] = to8(s[0]);
        }
        // With two or four channels the last sample is alpha; with one or three, alpha is opaque.
        if constexpr (WithAlpha)
            alpha[x] = Channels % 2 == 0 ? to8(s[Channels - 1]) : 255;
    }
}

template <typename Sample, typename ToByte>
void SplitAny(const Sample* s, int channels, int width, uint8_t* bgr, uint8_t* alpha, ToByte to8)
{
    // The key packs the channel count with the alpha flag. For example, three channels with alpha
    // give 7, and four with alpha fall to the default.
    switch (channels * 2 + (alpha ? 1 : 0)) {
    case 2: return Split<1, false>(s, width, bgr, alpha, to8);
    case 3: return Split<1, true>(s, width, bgr, alpha, to8);
    case 4: return Split<2, false>(s, width, bgr, alpha, to8);
    case 5: return Split<2, true>(s, width, bgr, alpha, to8);
    case 6: return Split<3, false>(s, width, bgr, alpha, to8);
    case 7: return Split<3, true>(s, width, bgr, alpha, to8);
    case 8: return Split<4, false>(s, width, bgr, alpha, to8);
    default: return Split<4, true>(s, width, bgr, alpha, to8);
    }
}

}  // namespace

void SplitPixels(const uint8_t* samples, int channels, int bits, int width, uint8_t* bgr, uint8_t* alpha)
{
    const auto* wide = reinterpret_cast<const uint16_t*>(samples);
    // For example, 12 bits give max = 4095, which To8Bits scales to 255.
    const uint32_t max = (1u << bits) - 1;
    if (bits == 8) {
        SplitAny(samples, channels, width, bgr, alpha, [](uint8_t v) { return v; });
    } else if (bits == 16 && channels == 3) {
        Rgb16ToBgr(wide, width, bgr);
        if (alpha)
            std::fill_n(alpha, width, uint8_t{255});
    } else if (bits == 16) {
        SplitAny(wide, channels, width, bgr, alpha, [](uint16_t v) { return To8BitsFrom16(v); });
    } else {
        SplitAny(wide, channels, width, bgr, alpha, [max](uint16_t v) { return To8Bits(v, max); });
    }
}

void InterleaveRgb(const uint8_t* bgr, const uint8_t* alpha, int width, uint8_t* samples)
{
    // A null alpha row yields three bytes per pixel; otherwise four.
    const int channels = alpha ? 4 : 3;
    for (int x = 0; x < width; ++x, bgr += 3, samples += channels) {
        samples[0] = bgr[2];
        samples[1] = bgr[1];
        samples[2] = bgr[0];
        if (alpha)
            samples[3] = alpha[x];
    }
}

// All rows share one contiguous buffer that is never resized, so the row pointers stay valid for
// the object's life. A width of 0 allocates nothing.
BandRows::BandRows(int width, int rows, bool alpha)
    : colour_(size_t(width) * 3 * size_t(rows)), alpha_(alpha ? size_t(width) * size_t(rows) : 0)
{
    for (int i = 0; i < rows; ++i) {
        colourRows_.push_back(colour_.data() + size_t(i) * size_t(width) * 3);
        if (alpha)
            alphaRows_.push_back(alpha_.data() + size_t(i) * size_t(width));
    }
}

RowBand BandRows::Band(int from, int count) const
{
    // The pointers always start at the buffer's first row, whatever `from` is; the alpha array is
    // null when none was allocated.
    return {from, from + count, colourRows_.data(), alphaRows_.empty() ? nullptr : alphaRows_.data()};
}

PictureShape BitmapShape(const TBitmap& bitmap)
{
    // Only the header and palette of the 24-bit form are used, and alpha is always false.
    const TBitmap shape = bitmap.ShapeAt(24);  // its rows are never touched
    return {bitmap.Width(), bitmap.Height(), false, BitmapFileLayout{shape.Header(), shape.Palette()}};
}

bool HandBitmapRows(const RowTaker& take, const TBitmap& bitmap)
{
    constexpr size_t kBandBytes = size_t{256} << 10;
    const int height = bitmap.Height();
    // Bands of about 256 KiB. For width 1000, 262144 / 3001 = 87 rows. The +1 keeps a zero width
    // from dividing by zero, and the clamp keeps at least one row and no more than the height.
    const int bandRows = int(std::clamp<size_t>(kBandBytes / (size_t(bitmap.Width()) * 3 + 1), 1, size_t(std::max(height, 1))));
    // Rows already 24-bit are handed over straight from the bitmap without copying; other rows are
    // converted into the band buffer.
    const bool converted = bitmap.BitsPerPixel() != 24;
    BandRows band(converted ? bitmap.Width() : 0, bandRows, false);
    std::vector<const uint8_t*> rows(static_cast<size_t>(bandRows));
    for (int y = 0; y < height; y += bandRows) {
        const int count = std::min(bandRows, height - y);
        for (int i = 0; i < count; ++i) {
            if (converted)
                bitmap.ConvertRow(y + i, 24, band.Colour(i));
            rows[size_t(i)] = converted ? band.Colour(i) : bitmap.ScanLine(y + i);
        }
        // Bitmap rows carry no alpha; a false from `take` stops the handover and is passed on.
        if (!take(RowBand{y, y + count, rows.data(), nullptr}))
            return false;
    }
    return true;
}
