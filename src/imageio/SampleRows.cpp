#include "SampleRows.h"

#include <algorithm>
#include <cstring>

namespace {

template <typename Sample>
void Split(const Sample* s, int channels, uint32_t max, int width, uint8_t* bgr, uint8_t* alpha)
{
    for (int x = 0; x < width; ++x, s += channels, bgr += 3) {
        if (channels >= 3) {
            bgr[0] = To8Bits(s[2], max);
            bgr[1] = To8Bits(s[1], max);
            bgr[2] = To8Bits(s[0], max);
        } else {
            bgr[0] = bgr[1] = bgr[2] = To8Bits(s[0], max);
        }
        if (alpha)
            alpha[x] = channels % 2 == 0 ? To8Bits(s[channels - 1], max) : 255;
    }
}

// The common case on its own, so that the compiler makes it a plain byte shuffle.
void SplitRgb8(const uint8_t* s, int width, uint8_t* bgr)
{
    for (int x = 0; x < width; ++x, s += 3, bgr += 3) {
        bgr[0] = s[2];
        bgr[1] = s[1];
        bgr[2] = s[0];
    }
}

}  // namespace

void SplitPixels(const uint8_t* samples, int channels, int bits, int width, uint8_t* bgr, uint8_t* alpha)
{
    if (bits == 8 && channels == 3 && !alpha)
        SplitRgb8(samples, width, bgr);
    else if (bits == 8)
        Split(samples, channels, 255, width, bgr, alpha);
    else
        Split(reinterpret_cast<const uint16_t*>(samples), channels, (1u << bits) - 1, width, bgr, alpha);
}

void InterleaveRgb(const uint8_t* bgr, const uint8_t* alpha, int width, uint8_t* samples)
{
    const int channels = alpha ? 4 : 3;
    for (int x = 0; x < width; ++x, bgr += 3, samples += channels) {
        samples[0] = bgr[2];
        samples[1] = bgr[1];
        samples[2] = bgr[0];
        if (alpha)
            samples[3] = alpha[x];
    }
}

BandRows::BandRows(int width, int rows, bool alpha)
    : colour_(size_t(width) * 3 * size_t(rows)), alpha_(alpha ? size_t(width) * size_t(rows) : 0)
{
    for (int i = 0; i < rows; ++i) {
        colourRows_.push_back(colour_.data() + size_t(i) * size_t(width) * 3);
        if (alpha)
            alphaRows_.push_back(alpha_.data() + size_t(i) * size_t(width));
    }
}

bool BandRows::Hand(const RowTaker& take, int from, int count) const
{
    return take(RowBand{from, from + count, colourRows_.data(), alphaRows_.empty() ? nullptr : alphaRows_.data()});
}

int BandHeight(int width) { return std::clamp((1 << 20) / std::max(3 * width, 1), 1, 256); }

bool HandInBands(const RowTaker& take, const std::vector<const uint8_t*>& colour, const std::vector<const uint8_t*>& alpha)
{
    const int height = int(colour.size());
    constexpr int kRows = 64;
    for (int y = 0; y < height; y += kRows)
        if (!take(RowBand{y, std::min(y + kRows, height), colour.data() + y, alpha.empty() ? nullptr : alpha.data() + y}))
            return false;
    return true;
}

std::vector<const uint8_t*> RowsOf(const TBitmap& bitmap)
{
    std::vector<const uint8_t*> rows;
    for (int y = 0; y < bitmap.Height(); ++y)
        rows.push_back(bitmap.ScanLine(y));
    return rows;
}
