#include "ColourPlane.h"

#include <algorithm>

namespace {

// The plane is a 100-row picture stretched to 302 rows by nearest-neighbour sampling at pixel
// centres: row y shows band floor((2y + 1) * 100 / 604), so bands 25 and 75 get 4 rows, the
// others 3. Band 0 (top) has the highest Cr.
constexpr int kBands = 100;

int BandOfRow(int y) { return (2 * y + 1) * kBands / (2 * kColourPlaneHeight); }

// The chroma is real-valued here, not whole numbers as for a tint, but the equations are
// those of the tint colour rule, at the luminance 128, truncated toward zero and clamped.
std::uint8_t Channel(double value)
{
    return static_cast<std::uint8_t>(std::clamp(static_cast<long long>(value), 0LL, 255LL));
}

void FillRow(std::uint8_t* row, double cr)
{
    for (int x = 0; x < kColourPlaneWidth; ++x) {
        const double cb = x * 256.0 / kColourPlaneWidth - 128.0;
        std::uint8_t* pixel = row + 3 * x;
        pixel[0] = Channel(((cb * 1.7718) + 128.0) - cr * 0.0012);
        pixel[1] = Channel((128.0 - cb * 0.3441) - cr * 0.7139);
        pixel[2] = Channel((cr * 1.402) + 128.0);
    }
}

}  // namespace

std::vector<std::uint8_t> MakeColourPlanePixels()
{
    constexpr int rowSize = kColourPlaneWidth * 3;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rowSize) * kColourPlaneHeight);
    for (int y = 0; y < kColourPlaneHeight; ++y) {
        const double cr = (kBands - 1 - BandOfRow(y)) * 2.56 - 128.0;
        FillRow(pixels.data() + static_cast<std::size_t>(rowSize) * y, cr);
    }
    return pixels;
}
