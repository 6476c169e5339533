// The picture pipeline on its own, with no display and no Qt in the process: a file read into
// a picture, taken as a bitmap, toned and written, as both programs do it.
#include "BmpReader.h"
#include "Exception.h"
#include "FileIO.h"
#include "PicturePipeline.h"
#include "bmp_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb&) const = default;
};

Rgb Pixel(const TBitmap& bitmap, int x, int y)
{
    const uint8_t* p = bitmap.ScanLine(y) + 3 * x;
    return {p[2], p[1], p[0]};
}

std::string ProcessMaps()
{
    std::ifstream maps("/proc/self/maps");
    return {std::istreambuf_iterator<char>(maps), {}};
}

TEST(Pipeline, RunsWithoutADisplayOrQt)
{
    EXPECT_EQ(std::getenv("DISPLAY"), nullptr);
    EXPECT_EQ(std::getenv("QT_QPA_PLATFORM"), nullptr);
    EXPECT_EQ(ProcessMaps().find("libQt6"), std::string::npos) << "a Qt library is loaded";
}

// A 2 x 2 palette picture, white and black on the top row: read, toned in (-22, 16), written.
TEST(Pipeline, TonesAPaletteBitmapAndWritesItsFile)
{
    const std::vector<uint8_t> file = InfoBmp(2, 2, 8, 0, LE().u32(0xFFFFFF).u32(0).bytes,
                                              {0, 1, 0, 0, 1, 0, 0, 0}, 2);  // bottom row first
    const TPicture picture = ReadPicture(file, PictureKind::Bitmap, 24);
    const TBitmap toned = ToneBitmap(BitmapOf(picture), BuildTintTable(-22, 16));
    ASSERT_EQ(toned.BitsPerPixel(), 24);
    EXPECT_EQ(Pixel(toned, 1, 0), (Rgb{255, 250, 215}));
    EXPECT_EQ(Pixel(toned, 0, 0), (Rgb{22, 0, 0}));
    EXPECT_EQ(picture.Graphic()->AsBitmap()->BitsPerPixel(), 8) << "the source was written";

    const std::string path = (std::filesystem::path(testing::TempDir()) / "toned.bmp").string();
    WriteBitmapFile(toned, path);
    EXPECT_EQ(ReadFileBytes(path), BitmapFileBytes(toned));
    const TBitmap back = ReadBmp(BitmapFileBytes(toned), 24);
    EXPECT_EQ(Pixel(back, 1, 0), (Rgb{255, 250, 215}));
}

// The shared rows of a JPEG's decoded bitmap are read, never written.
TEST(Pipeline, TonesAJpegWithoutTouchingItsDecodedRows)
{
    const TPicture picture = ReadPicture(std::string(TINTARA_JPEG_DATA) + "/odd17x13.jpg", 24);
    const TBitmap decoded = BitmapOf(picture);
    const std::vector<uint8_t> before = BitmapFileBytes(decoded);
    const TBitmap once = ToneBitmap(decoded, BuildTintTable(5, 16));
    EXPECT_EQ(BitmapFileBytes(decoded), before);
    EXPECT_FALSE(once.SharesPixelsWith(decoded));
    EXPECT_EQ(BitmapFileBytes(ToneBitmap(BitmapOf(picture), BuildTintTable(5, 16))), BitmapFileBytes(once));
}

// Run-length data is held at the depth of the screen the caller names.
TEST(Pipeline, TheScreenDepthIsAParameter)
{
    const std::vector<uint8_t> rle8 = InfoBmp(2, 1, 8, 1, Table(2), {2, 1, 0, 1}, 2);
    EXPECT_EQ(BitmapOf(ReadPicture(rle8, PictureKind::Bitmap, 8)).BitsPerPixel(), 8);
    EXPECT_EQ(BitmapOf(ReadPicture(rle8, PictureKind::Bitmap, 24)).BitsPerPixel(), 24);
    EXPECT_EQ(BitmapOf(ReadPicture(rle8, PictureKind::Bitmap, 32)).BitsPerPixel(), 32);
}

TEST(Pipeline, AGraphicWithoutABitmapIsRefused)
{
    const TPicture icon = ReadPicture(std::vector<uint8_t>{0, 0, 1, 0, 0, 0}, PictureKind::Icon, 24);
    try {
        BitmapOf(icon);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "TIcon を TBitmap に代入することはできません");
    }
}

}  // namespace
