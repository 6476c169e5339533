#include "ToneCurve.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Tints across the plane: its corners, the samples and a grid between them.
std::vector<Tint> TintsAcrossThePlane()
{
    std::vector<Tint> tints = {{kCbMin, kCrMin}, {kCbMin, kCrMax}, {kCbMax, kCrMin}, {kCbMax, kCrMax}};
    for (const SampleTint& sample : kSampleTints)
        tints.push_back(sample.tint);
    for (int cb = kCbMin; cb <= kCbMax; cb += 17)
        for (int cr = kCrMin; cr <= kCrMax; cr += 23)
            tints.push_back({cb, cr});
    return tints;
}

TEST(ToneCurve, EqualTintsGiveTheOneTintTableAtEveryBalance)
{
    for (const Tint tint : TintsAcrossThePlane())
        for (const int balance : {kBalanceMin, -37, 0, 1, kBalanceMax}) {
            const TintTable expected = BuildTintTable(tint.Cb, tint.Cr);
            const TintTable table = BuildToneTable({tint, tint, balance});
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(table[i], expected[i]) << tint.Cb << "," << tint.Cr << " balance " << balance << " level " << i;
        }
}

struct ReferenceCase {
    int level;
    ToneCurve curve;
    uint32_t packed;
};

// Worked out in exact rational arithmetic from the formulas of ToneCurve.h; none lies near a
// channel's integer, where rounding could tell the extended format from exact arithmetic.
TEST(ToneCurve, GivesTheReferenceColours)
{
    const Tint suntan{-22, 16}, sepia{5, 16};
    const ReferenceCase cases[] = {
        {64, {suntan, sepia}, 0x00253956},    // Cb -15.2235..., a quarter of the way
        {128, {suntan, sepia}, 0x00717796},   // just above the meeting point 127.5
        {200, {suntan, sepia}, 0x00C6BCDE},
        {0, {suntan, sepia}, 0x00000016},     // the shadows' own colour
        {255, {suntan, sepia}, YCbCrToColor(255, 5, 16)},
        {1, {suntan, sepia, kBalanceMin}, 0x00000017},    // the meeting point at level 1: Cb -8.5
        {254, {suntan, sepia, kBalanceMax}, 0x00EEF5FF},  // and at level 254
        {100, {{-128, -127}, {127, 128}, 37}, 0x00029D18},
        {10, {suntan, sepia, 0, 32}, 0x00000811},          // faded to 10/32
        {240, {suntan, sepia, 0, 32}, 0x00F2EAF9},         // faded to 14/32
        {16, {{30, -40}, {30, -40}, 0, 32}, 0x002A1900},   // one tint at half its chroma
        {128, {{30, -40}, {30, -40}, 0, 32}, YCbCrToColor(128, 30, -40)},
    };
    for (const ReferenceCase& c : cases)
        EXPECT_EQ(BuildToneTable(c.curve)[c.level], c.packed) << "level " << c.level;
}

TEST(ToneCurve, NeutralEndsMakeBlackAndWhiteForTintsAcrossThePlane)
{
    const std::vector<Tint> tints = TintsAcrossThePlane();
    for (size_t t = 0; t < tints.size(); ++t)
        for (const int ends : {1, kNeutralEndsDefault, kNeutralEndsMax}) {
            const Tint other = tints[tints.size() - 1 - t];
            for (const ToneCurve& curve : {ToneCurve{tints[t], tints[t], 0, ends}, ToneCurve{tints[t], other, 55, ends}}) {
                const TintTable table = BuildToneTable(curve);
                const TintTable unfaded = BuildToneTable({curve.shadows, curve.highlights, curve.balance});
                SCOPED_TRACE(testing::Message() << tints[t].Cb << "," << tints[t].Cr << " ends " << ends);
                EXPECT_EQ(table[0], 0x00000000u);
                EXPECT_EQ(table[254], 0x00FEFEFEu);  // the luminance of white (255, 255, 255)
                EXPECT_EQ(table[255], 0x00FFFFFFu);
                // Full chroma from N levels in from either end.
                EXPECT_EQ(table[ends], unfaded[ends]);
                EXPECT_EQ(table[254 - ends], unfaded[254 - ends]);
            }
        }
}

}  // namespace
