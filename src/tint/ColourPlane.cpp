#include "ColourPlane.h"

#include "Tints.h"

#include <algorithm>

namespace {

// The plane is a 100-row picture stretched to its height by nearest-neighbour sampling at pixel
// centres: at 302 rows, row y shows band floor((2y + 1) * 100 / 604), so bands 25 and 75 get 4
// rows, the others 3. Band 0 (top) has the highest Cr.
constexpr int kBands = 100;
constexpr double kBandStep = double(kChromaSteps) / kBands;  // the Cr between two bands
constexpr double kLuminance = 128.0;  // the mid-grey the plane shows its chroma at

int BandOfRow(int y, int height) { return (2 * y + 1) * kBands / (2 * height); }

// The chroma is real-valued here, not whole numbers as for a tint, but the equations are
// those of the tint colour rule, at the plane's luminance, truncated toward zero and clamped.
std::uint8_t Channel(double value)
{
    return static_cast<std::uint8_t>(std::clamp(static_cast<long long>(value), 0LL, 255LL));
}

void FillRow(std::uint8_t* row, int width, double cr)
{
    for (int x = 0; x < width; ++x) {
        const double cb = x * double(kChromaSteps) / width + kChromaMin;
        std::uint8_t* pixel = row + 3 * x;
        pixel[0] = Channel(((cb * 1.7718) + kLuminance) - cr * 0.0012);
        pixel[1] = Channel((kLuminance - cb * 0.3441) - cr * 0.7139);
        pixel[2] = Channel((cr * 1.402) + kLuminance);
    }
}

}  // namespace

void DrawColourPlane(int width, int height, const std::function<std::uint8_t*(int y)>& row)
{
    for (int y = 0; y < height; ++y) {
        const int band = BandOfRow(y, height);
        if (y > 0 && band == BandOfRow(y - 1, height))
            std::copy_n(row(y - 1), std::size_t(width) * 3, row(y));  // the band's rows are alike
        else
            FillRow(row(y), width, (kBands - 1 - band) * kBandStep + kChromaMin);
    }
}

std::vector<std::uint8_t> MakeColourPlanePixels(int width, int height)
{
    const std::size_t rowSize = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> pixels(rowSize * height);
    DrawColourPlane(width, height, [&](int y) { return pixels.data() + rowSize * y; });
    return pixels;
}
