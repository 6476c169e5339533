// Logical rectangles in device pixels, as the pointer hold on a scaled screen needs them.
#include "DevicePixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The logical pixel that Qt reports for device pixel n: n / ratio, rounded down by the controls.
int LogicalPixel(int n, double ratio) { return int(std::floor(n / ratio)); }

TEST(DevicePixels, TheHeldPixelsCoverEveryLogicalPixelAndNothingOutside)
{
    // The colour plane at the smallest and a taller window, a span whose edges fall between
    // device pixels at most of these ratios, and edges whose products with 1.1 come out a hair
    // above whole numbers (50 * 1.1 is 55.000000000000007).
    const TRect rects[] = {{8, 8, 368, 310}, {8, 8, 368, 597}, {3, 5, 10, 11}, {50, 90, 99, 120}};
    const double ratios[] = {1, 1.1, 1.2, 1.25, 4.0 / 3, 1.5, 1.75, 2, 2.25, 2.5, 3};
    for (const TRect& logical : rects) {
        for (double ratio : ratios) {
            SCOPED_TRACE("ratio " + std::to_string(ratio) + ", rect " + std::to_string(logical.Left) + ".." +
                         std::to_string(logical.Right) + " x " + std::to_string(logical.Top) + ".." +
                         std::to_string(logical.Bottom));
            const TRect device = DeviceRect(logical, ratio);
            const auto check = [&](int first, int end, int low, int high) {
                EXPECT_LT(LogicalPixel(first - 1, ratio), low) << "the device pixel before the span is taken";
                EXPECT_GE(LogicalPixel(end, ratio), high) << "the device pixel after the span is taken";
                int expected = low;  // each logical pixel, in order, reached by some device pixel
                for (int n = first; n < end; ++n) {
                    const int at = LogicalPixel(n, ratio);
                    ASSERT_TRUE(at >= low && at < high) << "device pixel " << n << " lies at " << at;
                    if (at == expected) ++expected;
                }
                EXPECT_EQ(expected, high) << "logical pixel " << expected << " cannot be reached";
            };
            check(device.Left, device.Right, logical.Left, logical.Right);
            check(device.Top, device.Bottom, logical.Top, logical.Bottom);
        }
    }
}

TEST(DevicePixels, EdgesRoundUpToTheNextDevicePixel)
{
    struct Case {
        int x;
        double ratio;
        int edge;
    };
    const Case cases[] = {
        {8, 1, 8},      {368, 1, 368},   {8, 1.5, 12},  {368, 1.5, 552}, {310, 1.25, 388},
        {8, 2, 16},     {368, 2, 736},   {-3, 1.5, -4}, {3, 1.1, 4},
        {50, 1.1, 56},  // 55 / 1.1 is 49.999999999999993: device pixel 55 lies in logical pixel 49
    };
    for (const Case& c : cases) EXPECT_EQ(DeviceEdge(c.x, c.ratio), c.edge) << c.x << " at " << c.ratio;
}

}  // namespace
