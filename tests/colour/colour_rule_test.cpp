#include "ColourRule.h"
#include "Tints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

struct RuleCase {
    int32_t y, cb, cr;
    uint32_t packed;
};

TEST(YCbCrToColor, GivesTheReferenceColours)
{
    const RuleCase cases[] = {
        {192, -22, 16, 0x0099BCD6},   // sample tints
        {192, 0, 0, 0x00C0C0C0},
        {192, 5, 16, 0x00C8B2D6},
        {192, -128, -128, 0x0000FF0C},  // first start, before and after the scroll bars clamp
        {192, -128, -127, 0x0000FF0D},
        {0, -22, 16, 0x00000016},
        {128, -22, 16, 0x00597C96},
        {254, 0, 0, 0x00FEFEFE},
        {40, -22, 17, 0x0000233F},      // blue 0.999...: double arithmetic would round it to 1
        {100, 4, -1594, 0x006DFF00},    // blue 108.999...: extended rounding makes it 109
        {192, 2000000000, 0, 0x00FF00C0},  // blue far beyond int32 saturates
        {192, kMax, kMax, 0x00FF00FF},
        {192, kMin, kMin, 0x0000FF00},
        {kMax, kMin, kMax, 0x0000FFFF},
        {kMin, kMax, kMin, 0x00FF0000},
        {kMax, kMax, kMin, 0x00FFFF00},
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(YCbCrToColor(c.y, c.cb, c.cr), c.packed) << c.y << ", " << c.cb << ", " << c.cr;
}

TEST(YCbCrToColor, ZeroChromaGivesTheGreyOfY)
{
    for (uint32_t y = 0; y < 256; ++y)
        EXPECT_EQ(YCbCrToColor(static_cast<int32_t>(y), 0, 0), y | y << 8 | y << 16) << y;
    EXPECT_EQ(YCbCrToColor(-5, 0, 0), 0u);
    EXPECT_EQ(YCbCrToColor(300, 0, 0), 0x00FFFFFFu);
}

TEST(TintTable, HoldsTheRuleForEachLuminanceAndTintColourIsItsEntry192)
{
    const TintTable table = BuildTintTable(-22, 16);
    EXPECT_EQ(table[0], 0x00000016u);
    EXPECT_EQ(table[128], 0x00597C96u);
    EXPECT_EQ(table[192], 0x0099BCD6u);
    EXPECT_EQ(table[254], 0x00D7FAFFu);  // red 255, green 250, blue 215
    EXPECT_EQ(TintColour(-22, 16), 0x0099BCD6u);
    EXPECT_EQ(TintColour(-128, -127), 0x0000FF0Du);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(table[i], YCbCrToColor(i, -22, 16)) << i;
}

struct LuminanceCase {
    uint8_t r, g, b;
    int luminance;
};

// Every tint of the plane at luminances from dark to light: each colour with no channel clamped
// gives its tint back once its chroma is rounded; clamped colours are left out.
TEST(ChromaOfColour, RoundsToTheTintOfEveryUnclampedColour)
{
    int64_t checked = 0;
    for (int cb = kCbMin; cb <= kCbMax; ++cb)
        for (int cr = kCrMin; cr <= kCrMax; ++cr)
            for (int y : {1, 37, 90, 128, 171, 200, 254}) {
                const uint32_t c = YCbCrToColor(y, cb, cr);
                const uint8_t r = c & 0xFF, g = c >> 8 & 0xFF, b = c >> 16 & 0xFF;
                if (r == 0 || r == 255 || g == 0 || g == 255 || b == 0 || b == 255)
                    continue;
                const Chroma chroma = ChromaOfColour(r, g, b);
                ASSERT_EQ(std::lround(chroma.Cb), cb) << y << ", " << cb << ", " << cr;
                ASSERT_EQ(std::lround(chroma.Cr), cr) << y << ", " << cb << ", " << cr;
                ++checked;
            }
    EXPECT_GT(checked, 90000);  // most of the plane stays unclamped at mid-tones
}

TEST(Luminance, GivesTheReferenceValues)
{
    const LuminanceCase cases[] = {
        {255, 255, 255, 254}, {128, 128, 128, 127}, {1, 1, 1, 0}, {0, 0, 0, 0},
        {255, 0, 0, 76},      {0, 255, 0, 149},     {0, 0, 255, 29},
        {0, 10, 45, 10},  // double arithmetic would give 11
    };
    for (const LuminanceCase& c : cases)
        EXPECT_EQ(Luminance(c.r, c.g, c.b), c.luminance) << +c.r << ", " << +c.g << ", " << +c.b;
}

TEST(Luminance, GreyLosesOneLevelBecauseTheWeightsFallShortOfOne)
{
    for (int c = 1; c < 256; ++c) {
        const auto v = static_cast<uint8_t>(c);
        EXPECT_EQ(Luminance(v, v, v), c - 1) << c;
    }
}

}  // namespace
