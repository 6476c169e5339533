// Checks over every input the program can meet: all tints within reach of the controls and
// all 16,777,216 pixel colours. Each test counts mismatches and reports the first one.
#include "PixelRows.h"
#include "Tints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

static_assert(std::numeric_limits<long double>::digits == 64, "the reference is x87 extended");

// The rule computed exactly: every constant is a double, hence a fraction over a power of two,
// and 2^62 is a common denominator for all of them.
using Int128 = __int128;
constexpr Int128 kDenominator = Int128(1) << 62;
constexpr Int128 kRedFromCr = Int128(6314046677573435) << 10;    // 1.402  = n / 2^52
constexpr Int128 kGreenFromCb = Int128(6198754527112751) << 8;   // 0.3441 = n / 2^54
constexpr Int128 kGreenFromCr = Int128(3215119773979797) << 10;  // 0.7139 = n / 2^52
constexpr Int128 kBlueFromCb = Int128(7979477819775045) << 10;   // 1.7718 = n / 2^52
constexpr Int128 kBlueFromCr = Int128(5534023222112865);         // 0.0012 = n / 2^62

// Truncation toward zero, then clamping: a negative value truncates to zero or below and so
// clamps to 0, and a positive one truncates like a shift.
uint32_t ExactChannel(Int128 numerator)
{
    if (numerator < 0)
        return 0;
    return static_cast<uint32_t>(std::min<Int128>(numerator / kDenominator, 255));
}

uint32_t ExactColour(int y, int cb, int cr)
{
    const Int128 luminance = y * kDenominator;
    const Int128 red = cr * kRedFromCr + luminance;
    const Int128 green = luminance - cb * kGreenFromCb - cr * kGreenFromCr;
    const Int128 blue = cb * kBlueFromCb + luminance - cr * kBlueFromCr;
    return ExactChannel(red) | ExactChannel(green) << 8 | ExactChannel(blue) << 16;
}

TEST(YCbCrToColorExhaustive, EqualsExactArithmeticForEveryReachableTint)
{
    int64_t checked = 0, mismatches = 0;
    std::string first;
    for (int cb = -129; cb <= 128; ++cb) {
        for (int cr = -129; cr <= 128; ++cr) {
            const TintTable table = BuildTintTable(cb, cr);
            for (int y = 0; y < 256; ++y, ++checked) {
                if (table[y] == ExactColour(y, cb, cr) || mismatches++ > 0)
                    continue;
                std::ostringstream out;
                out << "Y " << y << " Cb " << cb << " Cr " << cr << ": " << std::hex << table[y]
                    << " instead of " << ExactColour(y, cb, cr);
                first = out.str();
            }
        }
    }
    EXPECT_EQ(checked, 17040384);
    EXPECT_EQ(mismatches, 0) << first;
}

// The luminance as defined: the double weights summed in extended precision, truncated.
int ReferenceLuminance(int r, int g, int b)
{
    const long double sum = (r * static_cast<long double>(0.299) + g * static_cast<long double>(0.587))
                            + b * static_cast<long double>(0.114);
    return static_cast<int>(sum);
}

TEST(LuminanceExhaustive, EqualsTheExtendedPrecisionSumForEveryPixel)
{
    int64_t mismatches = 0;
    std::string first;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                const int luminance = Luminance(r, g, b);
                if (luminance == ReferenceLuminance(r, g, b) || mismatches++ > 0)
                    continue;
                first = std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ": "
                        + std::to_string(luminance);
            }
    EXPECT_EQ(mismatches, 0) << first;
}

// All colours as 4096 rows of 4096 pixels (blue fastest). Two more pixels end each row so
// that the vector kernels' steps, which read up to two pixels beyond themselves, reach all
// 4096 colours.
constexpr int kColoursPerRow = 4096;
constexpr int kWidth = kColoursPerRow + 2;
constexpr int kHeight = 4096;
constexpr size_t kRowBytes = 3 * kWidth;

std::vector<uint8_t> EveryColour()
{
    std::vector<uint8_t> pixels(kRowBytes * kHeight);
    for (size_t y = 0; y < kHeight; ++y)
        for (size_t x = 0; x < kWidth; ++x) {
            const uint32_t colour = y * kColoursPerRow + x % kColoursPerRow;
            uint8_t* pixel = &pixels[y * kRowBytes + 3 * x];
            pixel[0] = static_cast<uint8_t>(colour);
            pixel[1] = static_cast<uint8_t>(colour >> 8);
            pixel[2] = static_cast<uint8_t>(colour >> 16);
        }
    return pixels;
}

// The first row of two pictures that differ, or -1.
int FirstDifferentRow(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    for (int y = 0; y < kHeight; ++y)
        if (!std::equal(&a[y * kRowBytes], &a[y * kRowBytes] + kRowBytes, &b[y * kRowBytes]))
            return y;
    return -1;
}

// Tables that kernels look up and tints' tables, which they may apply as per-channel shifts:
// the distinct table, two corners of the tint plane and a sample.
TEST(MonotoneRowExhaustive, EveryKernelFollowsTheRuleForEveryColour)
{
    const std::vector<uint8_t> source = EveryColour();
    const TintTable tables[] = {DistinctTable(), BuildTintTable(kCbMax, kCrMin), BuildTintTable(kCbMin, kCrMax),
                                BuildTintTable(-22, 16)};
    for (size_t t = 0; t < std::size(tables); ++t) {
        const TintTable& table = tables[t];
        std::vector<uint8_t> expected(source.size());
        for (size_t i = 0; i < source.size(); i += 3)
            ExpectedPixel(&source[i], &expected[i], table);

        for (MonotoneKernel kernel : AvailableKernels()) {
            const int k = static_cast<int>(kernel);
            std::vector<uint8_t> outOfPlace(source.size());
            std::vector<uint8_t> inPlace = source;
            for (size_t y = 0; y < kHeight; ++y) {
                MonotoneRowWith(kernel, &source[y * kRowBytes], &outOfPlace[y * kRowBytes], kWidth, table);
                MonotoneRowWith(kernel, &inPlace[y * kRowBytes], &inPlace[y * kRowBytes], kWidth, table);
            }
            EXPECT_EQ(FirstDifferentRow(outOfPlace, expected), -1) << "table " << t << ", kernel " << k;
            EXPECT_EQ(FirstDifferentRow(inPlace, expected), -1) << "table " << t << ", kernel " << k << " in place";
        }
    }
}

}  // namespace
