// Ring-around sheets read back: the centre cell is the window's preview shrinking of the picture
// toned in the centre tint; cells off the plane are blank; the labels are text in a PDF.
#include "../toolkit/bmp_fixture.h"
#include "JpegImage.h"
#include "Monotone.h"
#include "Picture.h"
#include "PicturePipeline.h"
#include "RingAround.h"
#include "SmoothScale.h"
#include "ToneCurve.h"
#include "sheet_reading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

using namespace sheets_test;
namespace fs = std::filesystem;

class RingAroundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp swaps the trailing XXXXXX in the writable buffer for a unique suffix and creates
        // the folder, so each test writes its pictures and sheets into a fresh folder that
        // TearDown removes whole.
        std::string pattern = (fs::temp_directory_path() / "tintara-ring-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A bitmap of noise, width x height, 24 bits.
    std::string NoisePicture(int width, int height)
    {
        // BMP rows are padded to a multiple of 4 bytes; for width 1203 the 3609 bytes of colour
        // round up to 3612.
        const int stride = (3 * width + 3) / 4 * 4;
        std::vector<uint8_t> rows(size_t(stride) * height);
        // A fixed seed gives the same noise on every run, and the padding bytes are filled with
        // noise too.
        std::mt19937 random(7);
        for (uint8_t& byte : rows)
            byte = static_cast<uint8_t>(random());
        const std::vector<uint8_t> file = InfoBmp(width, height, 24, 0, {}, rows);
        const std::string path = (folder_ / "noise.bmp").string();
        // Every call writes the same noise.bmp, so each case replaces the previous case's picture.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        return path;
    }

    // The noise as a JPEG file, which the sheet decodes in bands on the spare processors.
    std::string NoiseJpeg(int width, int height)
    {
        // The expected cell is later built from this JPEG as decoded, so the loss in encoding does
        // not enter the comparison.
        const std::vector<uint8_t> file = EncodeJpeg(BitmapOf(ReadPicture(NoisePicture(width, height), 24)), 90);
        const std::string path = (folder_ / "noise.jpg").string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        return path;
    }

    fs::path folder_;
};

// The cell's picture as the sheet holds it, and as the window shrinks and -t tones it.
TEST_F(RingAroundTest, CentreCellIsThePreviewShrinkingTonedInTheCentreTint)
{
    // A neutralEnds of 0 compares against the plain tint table; any other value compares against a
    // tone table with the centre tint at both ends.
    struct Case {
        int width, height, grid, neutralEnds;
        Tint centre;
        bool jpeg = false;
    };
    // The last case is the only JPEG input and the largest picture.
    const Case cases[] = {{1203, 901, 5, 0, {-22, 16}}, {517, 1400, 3, 0, {5, 16}}, {640, 480, 7, 24, {-128, 128}},
                          {333, 199, 15, 0, {0, 0}}, {2400, 1800, 5, 0, {-22, 16}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " grid " << c.grid);
        const std::string input = c.jpeg ? NoiseJpeg(c.width, c.height) : NoisePicture(c.width, c.height);
        const std::string sheetPath = (folder_ / "sheet.png").string();
        // The third field is the step between neighbouring cells: with centre {-14, 8} and 8, a
        // 3-wide grid runs Cb -22, -14, -6 and Cr 0, 8, 16, as the sample test reads back.
        WriteRingAround(input, sheetPath, SheetFormat::Png, {c.centre, c.grid, 8, c.neutralEnds});

        const CellPlaces places = CellPlacesFor(c.grid);
        const double scale = PixelsPerUnit(SheetFormat::Png, kRingAroundRasterDpi);
        const PictureSize size = FitInBox(c.width, c.height, places, scale);
        // This guards that the picture really is shrunk, so the scaling path is the one under
        // test.
        ASSERT_LT(size.width, c.width);
        const QImage shrunk = SmoothScaled(BitmapOf(ReadPicture(input, 24)), QSize(size.width, size.height));
        // Both tables map a luminance to a packed 0x00BBGGRR colour, the same packing Rows::Packed
        // returns.
        const TintTable table = c.neutralEnds ? BuildToneTable({c.centre, c.centre, 0, c.neutralEnds})
                                              : BuildTintTable(c.centre.Cb, c.centre.Cr);
        const Rows sheet = ReadRows(sheetPath);
        const int middle = c.grid / 2;
        const int boxWidth = int(places.boxWidth * scale);
        // The picture is centred across its box but sits at the box's top, so only the left edge
        // gets the half of the leftover width.
        const int left = int(places.Left(middle) * scale) + (boxWidth - size.width) / 2;
        const int top = int(places.Top(middle) * scale);
        // Mismatches are counted instead of asserted per pixel, so a wrong cell yields one failure
        // with the total.
        int64_t wrong = 0;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const QRgb pixel = shrunk.pixel(x, y);
                wrong += sheet.Packed(left + x, top + y) != table[Luminance(qRed(pixel), qGreen(pixel), qBlue(pixel))];
            }
        EXPECT_EQ(wrong, 0);
        // Just beyond the picture the sheet is white.
        EXPECT_EQ(sheet.Packed(left - 1, top), 0xFFFFFFu);
        // This pixel lies one past the right end of the picture's last row.
        EXPECT_EQ(sheet.Packed(left + size.width, top + size.height - 1), 0xFFFFFFu);
    }
}

TEST_F(RingAroundTest, CellsOffThePlaneAreBlankAndEveryLabelIsText)
{
    const std::string input = NoisePicture(300, 200);
    const std::string pdf = (folder_ / "sheet.pdf").string(), png = (folder_ / "sheet.png").string();
    // The centre tint is {120, 5} on a 5-wide grid with a step of 8 and no neutral ends.
    const RingAround sheet{{120, 5}, 5, 8, 0};
    WriteRingAround(input, pdf, SheetFormat::Pdf, sheet);
    WriteRingAround(input, png, SheetFormat::Png, sheet);
    std::vector<std::string> labels;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column) {
            const Tint tint = CellTint(sheet, column, row);
            // Cb here runs 104 to 136, so no label gets the " sepia" suffix; the expression keeps
            // the writer's naming rule.
            labels.push_back(std::to_string(tint.Cb) + "," + std::to_string(tint.Cr) + (tint == Tint{5, 16} ? " sepia" : ""));
        }
    // Index 12 is row 2, column 2, the centre cell.
    EXPECT_EQ(labels[12], "120,5");
    // Index 4 is row 0, column 4: Cb 120 + 2*8 = 136 and Cr 5 - 2*8 = -11, so Cb grows with the
    // column and Cr with the row.
    EXPECT_EQ(labels[4], "136,-11");
    const std::string text = PdfText(pdf);
    // InOrder demands the labels row by row, left to right, in the PDF's reading order.
    EXPECT_TRUE(InOrder(text, labels)) << text;

    const Rows picture = ReadRows(png);
    const CellPlaces places = CellPlacesFor(5);
    for (int column = 0; column < 5; ++column) {
        // Cell places are halved here to reach PNG pixels, sampling the middle of each box 25
        // pixels into the centre row.
        const uint32_t middle = picture.Packed((places.Left(column) + places.boxWidth / 2) / 2, places.Top(2) / 2 + 25);
        EXPECT_EQ(middle == 0xFFFFFFu, column >= 3) << "column " << column;  // Cb 128 and 136 are off the plane
    }
}

TEST_F(RingAroundTest, SampleTintsAreNamed)
{
    const std::string input = NoisePicture(90, 60);
    const std::string pdf = (folder_ / "sheet.pdf").string();
    WriteRingAround(input, pdf, SheetFormat::Pdf, {{-14, 8}, 3, 8, 0});
    EXPECT_TRUE(InOrder(PdfText(pdf), {"-22,0", "-14,0", "-6,0", "-22,8", "-14,8", "-6,8", "-22,16 suntan", "-14,16", "-6,16"}));
}

}  // namespace
