#include "PixelRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kPadding = 0xA5;

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(random());
    return bytes;
}

// A row whose pixels are the given greys, converted with one kernel in place.
std::vector<uint8_t> ConvertGreys(MonotoneKernel kernel, const std::vector<uint8_t>& greys,
                                  const TintTable& table)
{
    std::vector<uint8_t> row;
    for (uint8_t c : greys)
        row.insert(row.end(), {c, c, c});
    MonotoneRowWith(kernel, row.data(), row.data(), static_cast<int>(greys.size()), table);
    return row;
}

TEST(MonotoneRow, GreyWithNeutralTintLosesOneLevel)
{
    std::vector<uint8_t> greys(256);
    for (int c = 0; c < 256; ++c)
        greys[c] = static_cast<uint8_t>(c);
    for (MonotoneKernel kernel : AvailableKernels()) {
        const std::vector<uint8_t> row = ConvertGreys(kernel, greys, BuildTintTable(0, 0));
        for (int c = 0; c < 256; ++c) {
            const uint8_t expected = static_cast<uint8_t>(std::max(c - 1, 0));
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_EQ(row[3 * c + channel], expected) << "grey " << c;
        }
    }
}

TEST(MonotoneRow, WhiteAndBlackTakeTheEndsOfTheTint)
{
    // Enough pixels that the vector steps handle some of each.
    std::vector<uint8_t> greys;
    for (int i = 0; i < 40; ++i)
        greys.insert(greys.end(), {255, 0});
    for (MonotoneKernel kernel : AvailableKernels()) {
        const std::vector<uint8_t> row = ConvertGreys(kernel, greys, BuildTintTable(-22, 16));
        for (size_t i = 0; i < greys.size(); i += 2) {
            const std::vector<uint8_t> pair(row.begin() + 3 * i, row.begin() + 3 * i + 6);
            EXPECT_EQ(pair, (std::vector<uint8_t>{215, 250, 255, 0, 0, 22})) << "pixel " << i;
        }
    }
}

// A tint's table with one entry changed: no longer the luminance plus a shift in each channel.
TintTable NearlyATint()
{
    TintTable table = BuildTintTable(-22, 16);
    table[200] ^= 0x000100;
    return table;
}

// Every width up to two steps of the widest kernel, at every start alignment, in place and out
// of place: the pixels follow the rule and the padding after them keeps its bytes. The source
// of the out-of-place case ends with the row's last pixel, so a sanitizer sees any read beyond.
// The tables take each way a kernel may apply a table.
TEST(MonotoneRow, RewritesExactlyTheRowsPixelsAtAnyWidthAndAlignment)
{
    constexpr size_t kPaddingBytes = 8;
    const TintTable tables[] = {DistinctTable(), BuildTintTable(5, 16), NearlyATint()};
    for (size_t t = 0; t < std::size(tables); ++t) {
        for (MonotoneKernel kernel : AvailableKernels()) {
            for (int width = 0; width <= 140; ++width) {
                for (int offset = 0; offset < 4; ++offset) {
                    const size_t bytes = 3 * static_cast<size_t>(width);
                    const std::vector<uint8_t> source = RandomBytes(offset + bytes, width * 4 + offset);
                    std::vector<uint8_t> expected = source;
                    for (int x = 0; x < width; ++x)
                        ExpectedPixel(&source[offset + 3 * x], &expected[offset + 3 * x], tables[t]);
                    expected.resize(source.size() + kPaddingBytes, kPadding);
                    const std::string where = "table " + std::to_string(t) + ", kernel "
                                              + std::to_string(static_cast<int>(kernel)) + ", width "
                                              + std::to_string(width) + ", offset " + std::to_string(offset);

                    std::vector<uint8_t> outOfPlace(expected.size(), kPadding);
                    std::copy(source.begin(), source.begin() + offset, outOfPlace.begin());
                    MonotoneRowWith(kernel, source.data() + offset, outOfPlace.data() + offset, width, tables[t]);
                    EXPECT_EQ(outOfPlace, expected) << where;

                    std::vector<uint8_t> inPlace = source;
                    inPlace.resize(expected.size(), kPadding);
                    MonotoneRowWith(kernel, inPlace.data() + offset, inPlace.data() + offset, width, tables[t]);
                    EXPECT_EQ(inPlace, expected) << "in place, " << where;
                }
            }
        }
    }
}

}  // namespace
