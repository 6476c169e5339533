/*
 * Checks the step wedge three ways: the luminance assigned to each step, the colour found in the
 * middle of each step of a PNG or TIFF wedge, and the labels a PDF wedge carries as text. Every
 * test writes into a private temporary folder that SetUp makes and TearDown deletes. Raster wedges
 * are read back through ReadRows and compared with the packed colours of the same TintTable the
 * wedge was drawn from. PDF wedges are read back through PdfText and checked only for the order of
 * their labels.
 */
#include "StepWedge.h"
#include "ToneCurve.h"
#include "sheet_reading.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace sheets_test;
namespace fs = std::filesystem;

class StepWedgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tintara-wedge-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(StepWedgeTest, StepsHaveTheirLuminancesRoundedHalfUp)
{
    // The 21 values are k*255/20 rounded half up: step 1 is 12.75 and gives 13, step 3 is 38.25
    // and gives 38, step 10 is 127.5 and gives 128.
    const int expected[kWedgeSteps] = {0,   13,  26,  38,  51,  64,  77,  89,  102, 115, 128,
                                       140, 153, 166, 179, 191, 204, 217, 230, 242, 255};
    for (int k = 0; k < kWedgeSteps; ++k)
        EXPECT_EQ(WedgeLuminance(k), expected[k]) << k;
}

// The middle of each step holds the table's colour at the step's luminance, in both raster
// formats; with neutral ends the first step is black and the last white.
TEST_F(StepWedgeTest, EachStepHoldsItsLuminancesColour)
{
    // One curve holds a single tint, one runs between the two far corners of the Cb/Cr plane, and
    // one keeps a tint at both ends with neutral ends of 20.
    const ToneCurve curves[] = {OneTint({5, 16}), {{-128, 128}, {127, -127}, 30, 0}, {{-22, 16}, {-22, 16}, 0, 20}};
    for (const ToneCurve& curve : curves)
        for (const auto& [name, format] : {std::pair{"w.png", SheetFormat::Png}, std::pair{"w.tif", SheetFormat::Tiff}}) {
            const TintTable table = BuildToneTable(curve);
            const std::string path = (folder_ / name).string();
            WriteWedge(path, format, table);
            const Rows wedge = ReadRows(path);
            // The steps are centred across the image, so the margin is half the width left over.
            const int left = (wedge.width - kWedgeSteps * kWedgeStepWidth) / 2;
            for (int k = 0; k < kWedgeSteps; ++k)
                EXPECT_EQ(wedge.Packed(left + k * kWedgeStepWidth + kWedgeStepWidth / 2, 100), table[WedgeLuminance(k)])
                    << name << " step " << k;
            if (curve.neutralEnds > 0) {
                // left + 1 is inside step 0 and the last column is inside the final step, so the
                // neutral ends must reach the wedge's outer edges.
                EXPECT_EQ(wedge.Packed(left + 1, 100), 0u);
                EXPECT_EQ(wedge.Packed(left + kWedgeSteps * kWedgeStepWidth - 1, 100), 0xFFFFFFu);
            }
        }
}

TEST_F(StepWedgeTest, PdfHoldsEveryLabelAsText)
{
    const TintTable table = BuildTintTable(-22, 16);
    const std::string path = (folder_ / "w.pdf").string();
    WriteWedge(path, SheetFormat::Pdf, table);
    std::vector<std::string> luminances, blues;
    for (int k = 0; k < kWedgeSteps; ++k) {
        luminances.push_back("Y " + std::to_string(WedgeLuminance(k)));
        // The table packs 0x00BBGGRR, so shifting by 16 leaves the blue byte for the "B" label.
        blues.push_back("B " + std::to_string(table[WedgeLuminance(k)] >> 16));
    }
    const std::string text = PdfText(path);
    EXPECT_TRUE(InOrder(text, luminances)) << text;
    EXPECT_TRUE(InOrder(text, blues)) << text;
    EXPECT_TRUE(InOrder(text, {"R 22", "G 0", "B 0"})) << text;  // step 0 of this tint
}

}  // namespace
