#include "ColourRule.h"

#include <limits>

// The rule's results depend on rounding every step to a 64-bit significand; a wider or
// narrower long double would give different colours for some inputs.
static_assert(std::numeric_limits<long double>::digits == 64,
              "YCbCrToColor needs long double to be the x87 80-bit extended format");

namespace {

// The constants at their double values (double literals), widened exactly.
constexpr long double kRedFromCr = 1.402;
constexpr long double kGreenFromCb = 0.3441;
constexpr long double kGreenFromCr = 0.7139;
constexpr long double kBlueFromCb = 1.7718;
constexpr long double kBlueFromCr = 0.0012;

// Truncation toward zero then clamping, decided before any conversion to an integer type:
// the value may lie far beyond the range of int32, where the conversion would be undefined.
uint32_t Channel(long double value)
{
    if (value <= 0)
        return 0;  // (-1, 0) truncates to 0 as well
    if (value >= 255)
        return 255;
    return static_cast<uint32_t>(value);
}

// The rule's steps on extended values; an integer input is widened exactly.
uint32_t Rule(long double y, long double cb, long double cr)
{
    const long double red = (cr * kRedFromCr) + y;
    const long double green = (y - cb * kGreenFromCb) - cr * kGreenFromCr;
    const long double blue = ((cb * kBlueFromCb) + y) - cr * kBlueFromCr;
    return Channel(red) | Channel(green) << 8 | Channel(blue) << 16;
}

}  // namespace

uint32_t YCbCrToColor(int32_t Y, int32_t Cb, int32_t Cr)
{
    return Rule(Y, Cb, Cr);
}

uint32_t YCbCrToColor(int32_t Y, long double Cb, long double Cr)
{
    return Rule(Y, Cb, Cr);
}

Chroma ChromaOfColour(uint8_t R, uint8_t G, uint8_t B)
{
    // Y cancels in the differences to red: G - R = -a Cb - b Cr and B - R = c Cb - d Cr.
    const double a = double(kGreenFromCb), b = double(kGreenFromCr + kRedFromCr);
    const double c = double(kBlueFromCb), d = double(kBlueFromCr + kRedFromCr);
    const double greenLess = double(G) - R, blueLess = double(B) - R;
    const double determinant = a * d + b * c;
    return {(b * blueLess - d * greenLess) / determinant, -(a * blueLess + c * greenLess) / determinant};
}

TintTable BuildTintTable(int32_t Cb, int32_t Cr)
{
    TintTable table{};
    for (int i = 0; i < 256; ++i)
        table[i] = YCbCrToColor(i, Cb, Cr);
    return table;
}

uint32_t TintColour(int32_t Cb, int32_t Cr)
{
    return YCbCrToColor(192, Cb, Cr);
}
