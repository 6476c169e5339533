// The bitmap file writer, compared byte for byte with files spelled out field by field, at
// every depth and in every header form; each written file must also read back to itself.
#include "Bitmap.h"
#include "BmpReader.h"
#include "BmpWriter.h"
#include "bmp_fixture.h"

#include <gtest/gtest.h>

namespace {

// A 3 x 2 bitmap whose rows (top first, padding included) are given; the padding bytes are
// filled with 0xEE to show that the writer puts zeros there.
TBitmap Make(int bits, std::vector<std::vector<uint8_t>> rows, std::vector<TRGBQuad> palette = {})
{
    // Every bitmap here is 3 pixels wide and 2 high, so the row sizes are 4 bytes at 1, 4 and 8
    // bits, 8 at 16 bits, and 12 at 24 and 32 bits.
    TBitmap bitmap(3, 2, bits);
    for (int y = 0; y < 2; ++y) {
        // Each given row is padded out to the full row size with 0xEE and copied whole, so the
        // writer's zero padding can only come from the writer itself.
        rows[y].resize(size_t(bitmap.RowSize()), 0xEE);
        std::copy(rows[y].begin(), rows[y].end(), bitmap.ScanLine(y));
    }
    bitmap.SetPalette(std::move(palette));
    return bitmap;
}

// File header and 40-byte info header with every field given.
LE Info(uint32_t fileSize, uint32_t offset, int32_t height, uint16_t bits, uint32_t compression,
        uint32_t imageSize, uint32_t resolution, uint32_t clrUsed)
{
    // Every field is given by the caller, so each expected file also checks the writer's file
    // size, pixel offset and image size.
    LE f;
    f.str("BM").u32(fileSize).u16(0).u16(0).u32(offset);
    // The width is always 3. The signed height is cast, so -2 is stored as 0xFFFFFFFE, which marks
    // a top-down file.
    f.u32(40).u32(3).u32(uint32_t(height)).u16(1).u16(bits).u32(compression).u32(imageSize);
    f.u32(resolution).u32(resolution).u32(clrUsed).u32(0);
    return f;
}

// Each entry is written as blue, green, red, zero, so {1, 2, 3, 0} becomes u32 0x030201.
const std::vector<TRGBQuad> TwoColours = {{1, 2, 3, 0}, {4, 5, 6, 0}};

struct Case {
    const char* name;
    TBitmap bitmap;
    std::vector<uint8_t> expected;
    // This is false when the read-back file is expected to lose its table. Only the pixels are
    // then compared, and the file is not written a second time.
    bool tableReadBack = true;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    // Offset is 14 + 40 + 8 table bytes = 62, and file size is 62 + 2 rows of 4 = 70. The bottom
    // row 0x40 comes first.
    cases.push_back({"1 bit", Make(1, {{0xA0}, {0x40}}, TwoColours),
                     Info(70, 62, 2, 1, 0, 8, 0, 2).u32(0x030201).u32(0x060504).raw({0x40, 0, 0, 0, 0xA0, 0, 0, 0}).bytes});
    std::vector<TRGBQuad> sixteen(16, TRGBQuad{9, 9, 9, 0});
    LE table16;
    for (int i = 0; i < 16; ++i)
        table16.u32(0x090909);
    // 16 table entries of 4 bytes give offset 54 + 64 = 118 and size 118 + 8 = 126.
    cases.push_back({"4 bits", Make(4, {{0x12, 0x30}, {0x45, 0x60}}, sixteen),
                     Info(126, 118, 2, 4, 0, 8, 0, 16).raw(table16.bytes).raw({0x45, 0x60, 0, 0, 0x12, 0x30, 0, 0}).bytes});
    cases.push_back({"8 bits", Make(8, {{0, 1, 0}, {1, 1, 0}}, TwoColours),
                     Info(70, 62, 2, 8, 0, 8, 0, 2).u32(0x030201).u32(0x060504).raw({1, 1, 0, 0, 0, 1, 0, 0}).bytes});
    cases.push_back({"16 bits", Make(16, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}),
                     Info(70, 54, 2, 16, 0, 16, 0, 0).raw({7, 8, 9, 10, 11, 12, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0}).bytes});
    TBitmap rgb24 = Make(24, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}});
    rgb24.Header().XPelsPerMeter = rgb24.Header().YPelsPerMeter = 3780;
    cases.push_back({"24 bits, resolution as held", rgb24,
                     Info(78, 54, 2, 24, 0, 24, 3780, 0)
                         .raw({10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}).bytes});
    std::vector<uint8_t> top(12), bottom(12);
    for (int i = 0; i < 12; ++i)
        top[size_t(i)] = uint8_t(i), bottom[size_t(i)] = uint8_t(100 + i);
    // 32-bit rows need no padding: 12 + 12 = 24 image bytes, 54 + 24 = 78.
    cases.push_back({"32 bits", Make(32, {top, bottom}), Info(78, 54, 2, 32, 0, 24, 0, 0).raw(bottom).raw(top).bytes});

    TBitmap topDown = Make(8, {{0, 1, 0}, {1, 1, 0}}, TwoColours);
    topDown.Header().TopDown = true;
    cases.push_back({"top-down", topDown,
                     Info(70, 62, -2, 8, 0, 8, 0, 2).u32(0x030201).u32(0x060504).raw({0, 1, 0, 0, 1, 1, 0, 0}).bytes});

    TBitmap fields16 = Make(16, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
    fields16.Header().Compression = 3;
    fields16.Header().HasMasks = true;
    fields16.Header().Masks = {0x7C00, 0x03E0, 0x001F};
    // The three 4-byte masks sit between the header and the pixels: offset 54 + 12 = 66, size 66 +
    // 16 = 82.
    cases.push_back({"16-bit bit fields as held", fields16,
                     Info(82, 66, 2, 16, 3, 16, 0, 0).u32(0x7C00).u32(0x03E0).u32(0x001F)
                         .raw({7, 8, 9, 10, 11, 12, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0}).bytes});
    TBitmap fields32 = Make(32, {top, bottom});
    fields32.Header().Compression = 3;
    // HasMasks is never set, so the writer is expected to supply 8-8-8 masks. That gives size 66 +
    // 24 = 90.
    cases.push_back({"32-bit bit fields, default masks", fields32,
                     Info(90, 66, 2, 32, 3, 24, 0, 0).u32(0xFF0000).u32(0x00FF00).u32(0x0000FF).raw(bottom).raw(top).bytes});
    // Without masks of its own a 16-bit bitmap's pixels are 5-5-5, and so are the masks written.
    fields16.Header().HasMasks = false;
    cases.push_back({"16-bit bit fields, default masks", fields16,
                     Info(82, 66, 2, 16, 3, 16, 0, 0).u32(0x7C00).u32(0x03E0).u32(0x001F)
                         .raw({7, 8, 9, 10, 11, 12, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0}).bytes});

    TBitmap core = Make(1, {{0xA0}, {0x40}}, TwoColours);
    core.Header().CoreHeader = true;
    LE coreFile;
    // Offset 14 + 12 + 6 = 32, since the table uses 3 bytes an entry. Size 32 + 8 = 40.
    coreFile.str("BM").u32(40).u16(0).u16(0).u32(32).u32(12).u16(3).u16(2).u16(1).u16(1);
    cases.push_back({"core header", core, coreFile.raw({1, 2, 3, 4, 5, 6}).raw({0x40, 0, 0, 0, 0xA0, 0, 0, 0}).bytes});

    // Converted from 8 bits: a fresh header (no resolution), the palette written as a table.
    TBitmap converted = Make(8, {{0, 1, 0}, {1, 1, 0}}, TwoColours);
    converted.Header().XPelsPerMeter = 2835;
    converted.Header().ClrUsed = 2;
    converted.SetBitsPerPixel(24);
    const std::vector<uint8_t> c0 = {1, 2, 3}, c1 = {4, 5, 6};
    LE convertedRows;
    // Bottom row indices {1, 1, 0} give c1 c1 c0, and the top row {0, 1, 0} gives c0 c1 c0. Each
    // row is 9 bytes plus 3 of padding.
    convertedRows.raw(c1).raw(c1).raw(c0).raw({0, 0, 0}).raw(c0).raw(c1).raw(c0).raw({0, 0, 0});
    cases.push_back({"24 bits converted from 8 bits", converted,
                     Info(86, 62, 2, 24, 0, 24, 0, 2).u32(0x030201).u32(0x060504).raw(convertedRows.bytes).bytes});
    // A core header has no used-colour count: a table written after it at 24 bits is not read
    // back, though the pixels are.
    TBitmap convertedCore = core;
    convertedCore.SetBitsPerPixel(24);
    LE convertedCoreRows;
    // The top row 0xA0 holds bits 1, 0, 1 and the bottom row 0x40 holds 0, 1, 0. The bottom row is
    // written first.
    convertedCoreRows.raw(c0).raw(c1).raw(c0).raw({0, 0, 0}).raw(c1).raw(c0).raw(c1).raw({0, 0, 0});
    LE convertedCoreFile;
    convertedCoreFile.str("BM").u32(56).u16(0).u16(0).u32(32).u32(12).u16(3).u16(2).u16(1).u16(24);
    cases.push_back({"core header converted to 24 bits", convertedCore,
                     convertedCoreFile.raw({1, 2, 3, 4, 5, 6}).raw(convertedCoreRows.bytes).bytes, false});
    // A default bitmap writes no bytes at all.
    cases.push_back({"empty", TBitmap(), {}});
    return cases;
}

TEST(BmpWriter, WritesTheExactLayoutAndReadsBackToTheSameFile)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> written = WriteBmp(c.bitmap);
        EXPECT_EQ(written, c.expected);
        const TBitmap back = ReadBmp(written, 24);
        EXPECT_EQ(back.BitsPerPixel(), c.bitmap.BitsPerPixel());
        if (!c.tableReadBack) {
            EXPECT_TRUE(back.Palette().empty());
            // Only the 9 pixel bytes of each row are compared, since the padding is not filled by
            // this test's code.
            for (int y = 0; y < back.Height(); ++y)
                EXPECT_TRUE(std::equal(back.ScanLine(y), back.ScanLine(y) + 9, c.bitmap.ScanLine(y))) << "row " << y;
            continue;
        }
        EXPECT_EQ(back.Palette(), c.bitmap.Palette());
        // Writing the read-back bitmap again must give the same bytes, so reading keeps every
        // header field the writer uses.
        EXPECT_EQ(WriteBmp(back), written);
    }
}

TEST(BmpWriter, RowSizesOfAConvertedPictureArePadded)
{
    // Widths 1 to 5 at 3 bytes a pixel give 3, 6, 9, 12 and 15 bytes, padded to 4, 8, 12, 12 and
    // 16.
    for (auto [width, rowSize] : {std::pair{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}}) {
        TBitmap bitmap(width, 1, 8);
        bitmap.SetBitsPerPixel(24);
        const std::vector<uint8_t> file = WriteBmp(bitmap);
        // The 54 bytes are the two headers with no table, because this bitmap never had a palette
        // set.
        EXPECT_EQ(file.size(), size_t(54 + rowSize)) << width;
    }
}

}  // namespace
