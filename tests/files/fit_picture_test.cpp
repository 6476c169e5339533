// Placing the preview in the picture area: proportions kept, the fitted side 1 pixel in, the
// other side centred, every quotient truncated.
#include "PictureFit.h"

#include <gtest/gtest.h>

namespace {
struct FitCase {
    const char* what;
    long long width, height, areaWidth, areaHeight;
    PictureBounds expected;  // left, top, width, height
};

const FitCase kCases[] = {
    {"exact proportion: width fitted, Top 0", 182, 287, 182, 287, {1, 0, 182, 287}},
    {"exact proportion, larger picture", 364, 574, 182, 287, {1, 0, 182, 287}},
    {"square in a tall area", 100, 100, 182, 287, {1, 52, 182, 182}},
    {"tall: height fitted, width 71.75 truncated", 100, 400, 182, 287, {55, 1, 71, 287}},
    {"wide: height 45.5 truncated", 400, 100, 182, 287, {1, 121, 182, 45}},
    {"tiny picture grows", 1, 1, 182, 287, {1, 52, 182, 182}},
    {"photo in a larger area", 6000, 4000, 382, 481, {1, 113, 382, 254}},
    {"a sliver shrinks to no width", 1, 10000, 182, 287, {91, 1, 0, 287}},
    {"products beyond 32 bits", 2000000000, 1000000000, 1000, 1000, {1, 250, 1000, 500}},
};

TEST(FitPictureBounds, KeepsProportionsWithTruncatedQuotients)
{
    for (const FitCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const PictureBounds b = FitPictureBounds(c.width, c.height, c.areaWidth, c.areaHeight);
        EXPECT_EQ(b, c.expected) << b.left << "," << b.top << " " << b.width << "x" << b.height;
    }
}
}  // namespace
