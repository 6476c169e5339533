// TBitmap itself: pixels shared until written, the row rewrite, the 24-bit conversion and
// what it keeps, assignment from other graphics, and the memory cap.
#include "Bitmap.h"
#include "Exception.h"
#include "Messages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Every byte of each row, padding included, gets y x 31 + i + 1, wrapping at 256, so rows differ
// and most bytes are nonzero.
TBitmap Numbered(int width, int height, int bits)
{
    TBitmap bitmap(width, height, bits);
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < bitmap.RowSize(); ++i)
            bitmap.ScanLine(y)[i] = uint8_t(y * 31 + i + 1);
    return bitmap;
}

// Copies the whole row, padding included.
std::vector<uint8_t> Row(const TBitmap& bitmap, int y)
{
    return {bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.RowSize()};
}

TEST(Bitmap, NewBitmapIsZeroFilledWithAFreshHeader)
{
    const TBitmap bitmap(5, 3, 24);
    // 5 pixels of 3 bytes make 15, rounded up to a multiple of 4 gives 16.
    EXPECT_EQ(bitmap.RowSize(), 16);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(Row(bitmap, y), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(bitmap.Header(), TBitmapHeader{});
    EXPECT_TRUE(TBitmap(0, 0, 24).Empty());
}

TEST(Bitmap, CopySharesPixelsUntilOneIsWritten)
{
    const TBitmap source = Numbered(7, 3, 24);
    // Copy and assignment share the pixels, reading through const ScanLine keeps them shared, and
    // the first non-const ScanLine detaches the copy while leaving the source's bytes unchanged.
    TBitmap copy = source;
    EXPECT_TRUE(copy.SharesPixelsWith(source));
    const TBitmap& readOnly = copy;
    readOnly.ScanLine(1);  // reading does not detach
    EXPECT_TRUE(copy.SharesPixelsWith(source));

    const std::vector<uint8_t> before = Row(source, 1);
    // Non-const ScanLine on shared pixels detaches before returning, and the other rows come along
    // unchanged.
    copy.ScanLine(1)[0] = 0xFF;
    EXPECT_FALSE(copy.SharesPixelsWith(source));
    EXPECT_EQ(Row(source, 1), before);
    EXPECT_EQ(copy.ScanLine(1)[0], 0xFF);
    EXPECT_EQ(Row(copy, 2), Row(source, 2));

    TBitmap assigned;
    assigned = source;
    EXPECT_TRUE(assigned.SharesPixelsWith(source));
}

TEST(Bitmap, RewriteRowsOnSharedPixelsWritesFreshMemoryWithThePaddingCopied)
{
    // 3 pixels of 3 bytes make 9, padded to 12.
    const TBitmap source = Numbered(3, 2, 24);  // rows of 9 pixel bytes and 3 padding bytes
    TBitmap copy = source;
    std::vector<const uint8_t*> sources;
    // On shared pixels the callback runs once per row, in order, with the source row and a fresh
    // row that already holds the padding; only the pixel bytes need writing.
    copy.RewriteRows([&](const uint8_t* from, uint8_t* to) {
        sources.push_back(from);
        EXPECT_NE(from, to);
        EXPECT_EQ(std::memcmp(from + 9, to + 9, 3), 0);  // padding already there
        for (int i = 0; i < 9; ++i)
            to[i] = uint8_t(255 - from[i]);
    });
    EXPECT_EQ(sources, (std::vector<const uint8_t*>{source.ScanLine(0), source.ScanLine(1)}));
    EXPECT_FALSE(copy.SharesPixelsWith(source));
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(copy.ScanLine(y)[i], i < 9 ? 255 - source.ScanLine(y)[i] : source.ScanLine(y)[i]);

    // Unshared: rewritten in place.
    const uint8_t* own = std::as_const(copy).ScanLine(0);
    // Once unshared, from and to are the same row and the buffer stays put.
    copy.RewriteRows([&](const uint8_t* from, uint8_t* to) { EXPECT_EQ(from, to); });
    EXPECT_EQ(std::as_const(copy).ScanLine(0), own);
}

TEST(Bitmap, ConversionTo24BitsKeepsPaletteAndCoreFormWithAFreshHeader)
{
    TBitmap bitmap(2, 1, 8);
    bitmap.ScanLine(0)[0] = 1;
    bitmap.SetPalette({{10, 20, 30, 0}, {40, 50, 60, 0}});
    bitmap.Header() = {.CoreHeader = true, .TopDown = true, .XPelsPerMeter = 2835, .ClrUsed = 2, .ClrImportant = 2};
    // 8 bits to 24: index 1 becomes 40, 50, 60 and index 0 becomes 10, 20, 30; 6 bytes are padded
    // to 8. The palette stays, and the header resets except CoreHeader.
    bitmap.SetBitsPerPixel(24);
    EXPECT_EQ(bitmap.BitsPerPixel(), 24);
    EXPECT_EQ(bitmap.Palette().size(), 2u);
    EXPECT_EQ(bitmap.Header(), TBitmapHeader{.CoreHeader = true});
    EXPECT_EQ(Row(bitmap, 0), (std::vector<uint8_t>{40, 50, 60, 10, 20, 30, 0, 0}));

    // Already 24 bits: nothing changes, the header included.
    bitmap.Header().XPelsPerMeter = 99;
    // A conversion to the depth the bitmap already has neither detaches nor touches the header.
    const TBitmap before = bitmap;
    bitmap.SetBitsPerPixel(24);
    EXPECT_EQ(bitmap.Header().XPelsPerMeter, 99);
    EXPECT_TRUE(bitmap.SharesPixelsWith(before));
}

TEST(Bitmap, ConversionTo16BitsPacksTheTopFiveBitsOfEachChannel)
{
    TBitmap bitmap(3, 1, 24);
    // Bytes are blue, green, red. White packs to 0x7FFF; red 255 to 31 << 10 = 0x7C00; blue 248,
    // green 16, red 8 to 31 | 2 << 5 | 1 << 10 = 0x045F. Each is stored low byte first, and 6
    // bytes are padded to 8.
    const uint8_t pixels[] = {255, 255, 255, /* red */ 0, 0, 255, /* blue 248, green 16, red 8 */ 248, 16, 8};
    std::copy(std::begin(pixels), std::end(pixels), bitmap.ScanLine(0));
    bitmap.SetBitsPerPixel(16);
    EXPECT_EQ(bitmap.BitsPerPixel(), 16);
    EXPECT_FALSE(bitmap.Header().HasMasks);  // written without bit fields: 5-5-5
    EXPECT_EQ(Row(bitmap, 0), (std::vector<uint8_t>{0xFF, 0x7F, 0x00, 0x7C, 0x5F, 0x04, 0, 0}));
}

// Stand-ins for the other picture kinds: one with a bitmap to give, one without.
class FakeGraphic : public TGraphic {
public:
    // ClassName supplies the name used in the refusal message; a null bitmap means the graphic has
    // none to give.
    FakeGraphic(const char* name, const TBitmap* bitmap) : name_(name), bitmap_(bitmap) {}
    const char* ClassName() const override { return name_; }
    int Width() const override { return 1; }
    int Height() const override { return 1; }
    const TBitmap* AsBitmap() const override { return bitmap_; }

private:
    const char* name_;
    const TBitmap* bitmap_;
};

TEST(Bitmap, AssignTakesTheBitmapOfAGraphicOrRefuses)
{
    const TBitmap decoded = Numbered(4, 4, 8);
    TBitmap preview;
    preview.Assign(FakeGraphic("TJPEGImage", &decoded));
    EXPECT_TRUE(preview.SharesPixelsWith(decoded));
    EXPECT_EQ(preview.BitsPerPixel(), 8);

    for (const char* kind : {"TIcon", "TMetafile"}) {
        try {
            // A graphic without a bitmap throws EConvertError naming its class, and the target
            // keeps its previous pixels.
            preview.Assign(FakeGraphic(kind, nullptr));
            ADD_FAILURE() << kind << " assigned";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string(kind) + " を TBitmap に代入することはできません");
        }
        EXPECT_TRUE(preview.SharesPixelsWith(decoded));  // left as it was
    }
}

TEST(Bitmap, PicturesBeyondTheMemoryCapFailAsOutOfMemory)
{
    // 20000 x 3 x 20000 is 1.2e9 bytes, above the 1 GiB cap.
    EXPECT_THROW(TBitmap(20000, 20000, 24), EOSError);
    EXPECT_THROW(TBitmap(0x7FFFFFFF, 1, 1), EOSError);
    // 16384 x 4 x 16384 is 2^30 bytes; one more row exceeds it.
    EXPECT_TRUE(TBitmap::FitsInMemory(16384, 16384, 32));  // exactly 1 GiB
    EXPECT_FALSE(TBitmap::FitsInMemory(16384, 16385, 32));
}

TEST(Bitmap, LargePixelBuffersAreZeroAndHugePageAligned)
{
    // 6000 x 3 is 18000 bytes per row, already a multiple of 4, times 4000 rows gives 72,000,000
    // bytes.
    TBitmap photo(6000, 4000, 24);  // 72 MB
    const uint8_t* first = std::as_const(photo).ScanLine(0);
    // 2u << 20 is 2 MiB.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % (2u << 20), 0u);
    const uint8_t* last = std::as_const(photo).ScanLine(3999);
    // The last row, far from the start, must also be zero.
    EXPECT_EQ(std::count(last, last + photo.RowSize(), 0), photo.RowSize());
}

}  // namespace
