// 16-bit samples made 8 bits by SplitPixels, against the rounding rule To8Bits(v, 65535) for
// every value, in every place of a pixel, at every width around the vector step.
#include "SampleRows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Pixel x of a row of red, green, blue: every 16-bit value once in each channel.
std::vector<uint16_t> EveryValueInEveryChannel(int width)
{
    std::vector<uint16_t> rgb;
    for (int x = 0; x < width; ++x)
        rgb.insert(rgb.end(), {uint16_t(x), uint16_t(x * 7 + 3), uint16_t(65535 - x)});
    return rgb;
}

std::vector<uint8_t> Expected(const std::vector<uint16_t>& rgb, int width)
{
    std::vector<uint8_t> bgr;
    for (int x = 0; x < width; ++x)
        for (int c = 2; c >= 0; --c)
            bgr.push_back(To8Bits(rgb[size_t(3 * x + c)], 65535));
    return bgr;
}

TEST(SampleRows, SixteenBitRgbRoundsEveryValueInEveryChannel)
{
    for (int width : {0, 1, 31, 32, 33, 95, 65536, 65536 + 19}) {
        SCOPED_TRACE(width);
        const std::vector<uint16_t> rgb = EveryValueInEveryChannel(width);
        const auto* bytes = reinterpret_cast<const uint8_t*>(rgb.data());
        const std::vector<uint8_t> samples(bytes, bytes + rgb.size() * 2);
        std::vector<uint8_t> bgr(size_t(width) * 3 + 1, 0xAB), alpha(size_t(width) + 1);
        SplitPixels(samples.data(), 3, 16, width, bgr.data(), alpha.data());
        EXPECT_EQ(std::vector<uint8_t>(bgr.begin(), bgr.end() - 1), Expected(rgb, width));
        EXPECT_EQ(bgr.back(), 0xAB) << "written beyond the row";
        EXPECT_EQ(std::vector<uint8_t>(alpha.begin(), alpha.end() - 1), std::vector<uint8_t>(size_t(width), 255));
    }
}

}  // namespace
