#include "ColourPlane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb&) const = default;
};

const std::vector<std::uint8_t>& Plane()
{
    static const std::vector<std::uint8_t> pixels = MakeColourPlanePixels();
    return pixels;
}

const std::uint8_t* Row(int y) { return Plane().data() + static_cast<std::size_t>(y) * kColourPlaneWidth * 3; }

Rgb PixelAt(int x, int y)
{
    const std::uint8_t* p = Row(y) + 3 * x;
    return {p[2], p[1], p[0]};
}

bool RowsEqual(int a, int b)
{
    return std::equal(Row(a), Row(a) + kColourPlaneWidth * 3, Row(b));
}

TEST(ColourPlane, HasOneBgrRowOf360PixelsForEachOf302Rows)
{
    EXPECT_EQ(Plane().size(), 360u * 3u * 302u);
}

TEST(ColourPlane, PixelsFollowTheChromaRule)
{
    struct Case { int x, y; Rgb expected; };
    const std::array<Case, 8> cases{{
        {0, 0, {255, 82, 0}},        // top-left: Cb -128, Cr 125.44
        {359, 0, {255, 0, 255}},     // top-right
        {0, 301, {0, 255, 0}},       // bottom-left: Cr -128
        {359, 301, {0, 175, 255}},   // bottom-right
        {180, 148, {128, 128, 128}}, // band 49, Cb 0, Cr 0: neutral grey
        {180, 150, {128, 128, 128}},
        {90, 151, {124, 151, 14}},   // band 50: Cb -64, Cr -2.56
        {179, 148, {128, 128, 126}}, // Cb -0.711: blue just below grey, truncated toward zero
    }};
    for (const Case& c : cases) {
        EXPECT_EQ(PixelAt(c.x, c.y), c.expected) << "pixel (" << c.x << ", " << c.y << ")";
    }
}

// The plane is 100 bands stretched to 302 rows: rows within a band are identical, and
// neighbouring bands differ. Bands 25 and 75 take 4 rows, every other band 3.
TEST(ColourPlane, RowsFormOneHundredBandsOfThreeOrFourRows)
{
    std::vector<int> bandStarts{0};
    for (int y = 1; y < kColourPlaneHeight; ++y) {
        if (!RowsEqual(y - 1, y)) {
            bandStarts.push_back(y);
        }
    }
    ASSERT_EQ(bandStarts.size(), 100u);
    bandStarts.push_back(kColourPlaneHeight);
    for (int band = 0; band < 100; ++band) {
        const int expected = (band == 25 || band == 75) ? 4 : 3;
        EXPECT_EQ(bandStarts[band + 1] - bandStarts[band], expected) << "band " << band;
    }
    EXPECT_EQ(bandStarts[25], 75);
    EXPECT_EQ(bandStarts[75], 226);
}

// Cb grows to the right, so blue never falls along a row; Cr falls downwards, so red never
// rises down a column and green never falls.
TEST(ColourPlane, ChannelsChangeMonotonicallyAcrossThePlane)
{
    for (int y = 0; y < kColourPlaneHeight; ++y) {
        for (int x = 1; x < kColourPlaneWidth; ++x) {
            ASSERT_GE(PixelAt(x, y).blue, PixelAt(x - 1, y).blue) << "(" << x << ", " << y << ")";
            ASSERT_LE(PixelAt(x, y).green, PixelAt(x - 1, y).green) << "(" << x << ", " << y << ")";
        }
    }
    for (int x = 0; x < kColourPlaneWidth; ++x) {
        for (int y = 1; y < kColourPlaneHeight; ++y) {
            ASSERT_LE(PixelAt(x, y).red, PixelAt(x, y - 1).red) << "(" << x << ", " << y << ")";
            ASSERT_GE(PixelAt(x, y).green, PixelAt(x, y - 1).green) << "(" << x << ", " << y << ")";
        }
    }
}

}  // namespace
