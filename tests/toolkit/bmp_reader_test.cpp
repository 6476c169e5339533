// The bitmap file reader on small files made in code: row padding at every depth, colours
// through palettes and masks, row order, the core header, run-length data, short data, and
// the failure of each kind of bad header.
#include "Bitmap.h"
#include "BmpReader.h"
#include "Exception.h"
#include "Format.h"
#include "Messages.h"
#include "bmp_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace {

// Reads a file as the program does on a screen of the given depth.
TBitmap Read(const std::vector<uint8_t>& bytes, int screenBits = 24) { return ReadBmp(bytes, screenBits); }

struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb&) const = default;
};

// Every pixel's colour, top row first, through the conversion to 24 bits.
std::vector<Rgb> Colours(TBitmap bitmap)
{
    bitmap.SetBitsPerPixel(24);
    std::vector<Rgb> out;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const uint8_t* p = std::as_const(bitmap).ScanLine(y) + 3 * x;
            out.push_back({p[2], p[1], p[0]});
        }
    return out;
}

TEST(BmpReader, RowsOfEveryWidthAndDepthKeepTheirBytesAndPadding)
{
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        for (int width : {1, 2, 3, 4, 5, 6, 7, 8, 13, 17}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, width " << width);
            const size_t rowSize = ((size_t(width) * bits + 7) / 8 + 3) / 4 * 4;
            std::vector<uint8_t> pixels(rowSize * 2);
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = uint8_t(i * 7 + 1);
            const TBitmap bitmap = Read(InfoBmp(width, 2, uint16_t(bits), 0, bits <= 8 ? Table(1 << bits) : std::vector<uint8_t>{}, pixels));
            ASSERT_EQ(bitmap.Width(), width);
            ASSERT_EQ(bitmap.Height(), 2);
            ASSERT_EQ(bitmap.BitsPerPixel(), bits);
            ASSERT_EQ(size_t(bitmap.RowSize()), rowSize);
            // The file's first row is the bottom one.
            EXPECT_TRUE(std::equal(pixels.begin(), pixels.begin() + rowSize, bitmap.ScanLine(1)));
            EXPECT_TRUE(std::equal(pixels.begin() + rowSize, pixels.end(), bitmap.ScanLine(0)));
        }
    }
}

TEST(BmpReader, ColoursComeFromThePaletteOrTheMasks)
{
    const std::vector<uint8_t> noTable;
    const auto masks = [](uint32_t r, uint32_t g, uint32_t b) { return LE().u32(r).u32(g).u32(b).bytes; };
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        std::vector<Rgb> expected;  // 4 pixels, one row
    } cases[] = {
        {"1 bit", InfoBmp(4, 1, 1, 0, LE().u32(0x000000).u32(0xFFFFFF).bytes, {0x50, 0, 0, 0}),
         {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}}},
        {"4 bits", InfoBmp(4, 1, 4, 0, Table(16), {0x01, 0xF5, 0, 0}),
         {{0, 0, 0}, {3, 2, 1}, {45, 30, 15}, {15, 10, 5}}},
        {"8 bits, index past a short table is black", InfoBmp(4, 1, 8, 0, Table(3), {2, 1, 0, 200}, 3),
         {{6, 4, 2}, {3, 2, 1}, {0, 0, 0}, {0, 0, 0}}},
        {"16 bits 5-5-5, all ones is white", InfoBmp(4, 1, 16, 0, noTable, LE().u16(0x7FFF).u16(0x7C00).u16(0x0010).u16(0x8000).bytes),
         {{255, 255, 255}, {255, 0, 0}, {0, 0, 132}, {0, 0, 0}}},
        {"16 bits 5-6-5 bit fields", InfoBmp(4, 1, 16, 3, noTable, LE().u16(0xF800).u16(0x07E0).u16(0x0020).u16(0xFFFF).bytes, 0, masks(0xF800, 0x07E0, 0x001F)),
         {{255, 0, 0}, {0, 255, 0}, {0, 4, 0}, {255, 255, 255}}},
        {"16 bits with a missing channel", InfoBmp(4, 1, 16, 3, noTable, LE().u16(0xFFFF).u16(0).u16(0).u16(0).bytes, 0, masks(0xFF00, 0x00FF, 0)),
         {{255, 255, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"24 bits", InfoBmp(4, 1, 24, 0, noTable, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
         {{3, 2, 1}, {6, 5, 4}, {9, 8, 7}, {12, 11, 10}}},
        {"32 bits, the fourth byte is unused", InfoBmp(4, 1, 32, 0, noTable, LE().u32(0xFF010203).u32(0xFFFFFF).u32(0).u32(0x800000).bytes),
         {{1, 2, 3}, {255, 255, 255}, {0, 0, 0}, {128, 0, 0}}},
        {"32 bits, bit fields in another order", InfoBmp(4, 1, 32, 3, noTable, LE().u32(0x00030201).u32(0xFF).u32(0).u32(0).bytes, 0, masks(0xFF, 0xFF00, 0xFF0000)),
         {{1, 2, 3}, {255, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"core header, 3-byte table", CoreBmp(4, 1, 8, Table(256, 3), {0, 1, 2, 255}),
         {{0, 0, 0}, {3, 2, 1}, {6, 4, 2}, {253, 254, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Colours(Read(c.file)), c.expected);
    }
}

TEST(BmpReader, RemembersHeaderFieldsRowOrderAndCoreForm)
{
    const TBitmap topDown = Read(InfoBmp(1, -3, 8, 0, Table(4), {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}, 4));
    EXPECT_EQ(topDown.Height(), 3);
    EXPECT_TRUE(topDown.Header().TopDown);
    EXPECT_EQ(topDown.Header().ClrUsed, 4u);
    EXPECT_EQ(topDown.Header().XPelsPerMeter, 2835);
    EXPECT_EQ(topDown.Palette().size(), 4u);
    EXPECT_EQ(topDown.ScanLine(0)[0], 1);  // the first stored row is the top one
    EXPECT_EQ(topDown.ScanLine(2)[0], 3);

    const TBitmap core = Read(CoreBmp(2, 1, 1, Table(2, 3), {0x40, 0, 0, 0}));
    EXPECT_TRUE(core.Header().CoreHeader);
    EXPECT_EQ(core.Palette().size(), 2u);

    const TBitmap fields = Read(InfoBmp(1, 1, 16, 3, {}, {0, 0, 0, 0}, 0, LE().u32(0xF800).u32(0x7E0).u32(0x1F).bytes));
    EXPECT_EQ(fields.Header().Compression, 3u);
    EXPECT_TRUE(fields.Header().HasMasks);
    EXPECT_EQ(fields.Header().Masks, (std::array<uint32_t, 3>{0xF800, 0x7E0, 0x1F}));

    // A 24-bit file with a colour table carries it as its palette.
    EXPECT_EQ(Read(InfoBmp(1, 1, 24, 0, Table(2), {1, 2, 3, 0}, 2)).Palette().size(), 2u);
}

// A core header has no used-colour count: its table has 2, 16 or 256 entries for 1, 4 or 8
// bits and none above, whatever room the pixel offset leaves before the pixels.
TEST(BmpReader, CoreHeaderTableHasTheEntriesOfItsDepth)
{
    // 8 bits with only 16 entries before the pixel offset: 256 are read all the same.
    std::vector<uint8_t> pixels(16 * 48);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i);
    const TBitmap short8 = Read(CoreBmp(16, 48, 8, Table(16, 3), pixels));
    ASSERT_EQ(short8.Palette().size(), 256u);
    EXPECT_EQ(short8.Palette()[15], (TRGBQuad{15, 30, 45, 0}));
    EXPECT_EQ(short8.Palette()[16], (TRGBQuad{0, 1, 2, 0}));  // the pixel bytes that follow
    EXPECT_EQ(short8.ScanLine(47)[1], 1);  // the pixels start at the pixel offset

    // 24 bits with a table before the pixels: no palette.
    const TBitmap deep = Read(CoreBmp(1, 1, 24, Table(256, 3), {1, 2, 3, 0}));
    EXPECT_TRUE(deep.Palette().empty());
    EXPECT_EQ(std::vector<uint8_t>(deep.ScanLine(0), deep.ScanLine(0) + 3), (std::vector<uint8_t>{1, 2, 3}));

    // 1 bit with room for 4 entries: 2.
    std::vector<uint8_t> table = Table(2, 3);
    table.insert(table.end(), 6, 0xEE);
    EXPECT_EQ(Read(CoreBmp(2, 1, 1, table, {0x40, 0, 0, 0})).Palette().size(), 2u);
}

TEST(BmpReader, PixelDataStartsAtTheFileHeaderOffset)
{
    std::vector<uint8_t> file = InfoBmp(1, 1, 8, 0, Table(2), {}, 2);
    file.insert(file.end(), {9, 9, 9, 9, 1, 0, 0, 0});  // 4 unused bytes, then the row
    file[10] += 4;
    EXPECT_EQ(Read(file).ScanLine(0)[0], 1);
}

TEST(BmpReader, ShortPixelDataIsReadAsFarAsItGoes)
{
    // 2 x 3 at 24 bits: rows of 8 bytes; only the bottom row and 5 bytes of the next are there.
    const TBitmap bitmap = Read(InfoBmp(2, 3, 24, 0, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11}));
    const std::vector<uint8_t> top(bitmap.ScanLine(0), bitmap.ScanLine(0) + 8);
    const std::vector<uint8_t> middle(bitmap.ScanLine(1), bitmap.ScanLine(1) + 8);
    const std::vector<uint8_t> bottom(bitmap.ScanLine(2), bitmap.ScanLine(2) + 8);
    EXPECT_EQ(bottom, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0, 0}));
    EXPECT_EQ(middle, (std::vector<uint8_t>{7, 8, 9, 10, 11, 0, 0, 0}));
    EXPECT_EQ(top, std::vector<uint8_t>(8, 0));
}

TEST(BmpReader, ZeroBytesReadAsAnEmptyBitmap)
{
    const TBitmap bitmap = Read({});
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
}

// RLE8, 5 x 3: bottom row run + literal (odd length, padded); delta to the top row's x=1
// skipping the middle row; a run there; end of bitmap.
const std::vector<uint8_t> Rle8Data = {2, 7, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 1, 3, 9, 0, 1};
const std::vector<int> Rle8Indices = {0, 9, 9, 9, 0, /* middle */ 0, 0, 0, 0, 0, /* bottom */ 7, 7, 1, 2, 3};
// RLE4, 5 x 2: run of 5 alternating 1,2; end of line; literal of 3 (2 bytes); run of 2.
const std::vector<uint8_t> Rle4Data = {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 2, 0x66, 0, 1};
const std::vector<int> Rle4Indices = {3, 4, 5, 6, 6, /* bottom */ 1, 2, 1, 2, 1};

std::vector<int> Indices(const TBitmap& bitmap)
{
    std::vector<int> out;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const uint8_t* row = bitmap.ScanLine(y);
            out.push_back(bitmap.BitsPerPixel() == 8 ? row[x] : x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15);
        }
    return out;
}

TEST(BmpReader, RunLengthDataIsHeldExpandedAtTheScreenDepth)
{
    const auto rle8 = InfoBmp(5, 3, 8, 1, Table(16), Rle8Data, 16);
    const auto rle4 = InfoBmp(5, 2, 4, 2, Table(16), Rle4Data, 16);
    {
        // Indexed screens keep the file's own depth.
        const TBitmap b8 = Read(rle8, 8), b4 = Read(rle4, 8);
        EXPECT_EQ(b8.BitsPerPixel(), 8);
        EXPECT_EQ(Indices(b8), Rle8Indices);
        EXPECT_EQ(b4.BitsPerPixel(), 4);
        EXPECT_EQ(Indices(b4), Rle4Indices);
        EXPECT_EQ(b4.Header().Compression, 0u);
    }
    // Deeper screens: the screen's own depth, 5-5-5 on 15- and 16-bit screens, which keep
    // each channel's top five bits.
    const std::pair<int, int> screens[] = {{15, 16}, {16, 16}, {24, 24}, {32, 32}};
    for (const auto& [screen, held] : screens) {
        SCOPED_TRACE(screen);
        const TBitmap b8 = Read(rle8, screen), b4 = Read(rle4, screen);
        EXPECT_EQ(b8.BitsPerPixel(), held);
        EXPECT_EQ(b4.BitsPerPixel(), held);
        EXPECT_EQ(b8.Palette().size(), 16u);
        const auto shown = [held](int channel) { return held == 16 ? ((channel >> 3) * 255 + 15) / 31 : channel; };
        std::vector<Rgb> expected;
        for (int i : Rle8Indices)
            expected.push_back({shown(3 * i), shown(2 * i), shown(i)});
        EXPECT_EQ(Colours(b8), expected);
        expected.clear();
        for (int i : Rle4Indices)
            expected.push_back({shown(3 * i), shown(2 * i), shown(i)});
        EXPECT_EQ(Colours(b4), expected);
    }
}

TEST(BmpReader, RunLengthDataThatEndsEarlyLeavesTheRestZero)
{
    const TBitmap bitmap = Read(InfoBmp(3, 2, 8, 1, Table(16), {3, 5}, 16), 8);
    EXPECT_EQ(Indices(bitmap), (std::vector<int>{0, 0, 0, 5, 5, 5}));
}

// What the reader made good is reported, and only that: an empty file, rows that end early, and
// run-length data without its end-of-bitmap mark, whether it stops at once, in a literal or in
// a move.
TEST(BmpReader, ReportsWhatItMadeGood)
{
    const auto rle = [](std::vector<uint8_t> data) { return InfoBmp(4, 2, 8, 1, Table(2), data, 2); };
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        std::string warning;
    } cases[] = {
        {"whole rows", InfoBmp(2, 3, 24, 0, {}, std::vector<uint8_t>(24, 1)), ""},
        {"longer than its rows", InfoBmp(2, 3, 24, 0, {}, std::vector<uint8_t>(30, 1)), ""},
        {"zero bytes", {}, Msg::EmptyFile},
        {"no pixel data", InfoBmp(2, 3, 24, 0, {}, {}), Format(Msg::BitmapRowsEnd, {"0", "3"})},
        {"a row and a half", InfoBmp(2, 3, 24, 0, {}, std::vector<uint8_t>(13, 1)), Format(Msg::BitmapRowsEnd, {"1", "3"})},
        {"one byte short, top-down", InfoBmp(2, -3, 24, 0, {}, std::vector<uint8_t>(23, 1)), Format(Msg::BitmapRowsEnd, {"2", "3"})},
        {"run-length data with its end mark", rle({4, 1, 0, 0, 4, 1, 0, 1}), ""},
        {"run-length data that stops at once", rle({}), Msg::RunLengthDataEnds},
        {"run-length rows without the end mark", rle({4, 1, 0, 0, 4, 1, 0, 0}), Msg::RunLengthDataEnds},
        {"a literal cut short", rle({0, 4, 1, 1}), Msg::RunLengthDataEnds},
        {"a move cut short", rle({0, 2, 1}), Msg::RunLengthDataEnds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string warning = "not set";
        ReadBmp(c.file, 24, &warning);
        EXPECT_EQ(warning, c.warning);
    }
}

enum class Failure { Read, Invalid, Memory };

// The failure each kind of bad file raises, with its exact message.
void ExpectFailure(const std::vector<uint8_t>& file, Failure failure)
{
    try {
        Read(file);
        ADD_FAILURE() << "read without an error";
    } catch (const EReadError& e) {
        EXPECT_EQ(failure, Failure::Read);
        EXPECT_EQ(e.Message(), Msg::ReadError);
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(failure, Failure::Invalid);
        EXPECT_EQ(e.Message(), Msg::InvalidBitmap);
    } catch (const EOSError& e) {
        EXPECT_EQ(failure, Failure::Memory);
        EXPECT_EQ(e.Message(), "Win32 ｴﾗｰ。ｺｰﾄﾞ: 8.\nこのコマンドを実行するのに十分な記憶域がありません。");
    }
}

std::vector<uint8_t> With(std::vector<uint8_t> file, size_t at, std::vector<uint8_t> bytes)
{
    std::copy(bytes.begin(), bytes.end(), file.begin() + long(at));
    return file;
}

TEST(BmpReader, BadFilesFailWithTheToolkitMessages)
{
    const auto good = InfoBmp(2, 2, 8, 0, Table(2), std::vector<uint8_t>(8, 1), 2);
    const auto rle = [](std::vector<uint8_t> data) { return InfoBmp(4, 2, 8, 1, Table(2), data, 2); };
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        Failure failure;
    } cases[] = {
        {"shorter than the file header", {'B', 'M', 0, 0, 0, 0, 0}, Failure::Read},
        {"ends inside the info header", std::vector<uint8_t>(good.begin(), good.begin() + 40), Failure::Read},
        {"ends inside the colour table", std::vector<uint8_t>(good.begin(), good.begin() + 58), Failure::Read},
        {"table larger than the file", With(good, 46, {0, 0, 0, 1}), Failure::Read},
        {"masks missing", InfoBmp(1, 1, 16, 3, {}, {}), Failure::Read},
        {"not BM", With(good, 0, {'M', 'B'}), Failure::Invalid},
        {"JPEG data", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1}, Failure::Invalid},
        {"two planes", With(good, 26, {2, 0}), Failure::Invalid},
        {"header size 20", With(good, 14, {20}), Failure::Invalid},
        {"2 bits per pixel", With(good, 28, {2}), Failure::Invalid},
        {"0 bits per pixel", With(good, 28, {0}), Failure::Invalid},
        {"64 bits per pixel", With(good, 28, {64}), Failure::Invalid},
        {"7 bits per pixel, no used-colour count", With(With(good, 28, {7}), 46, {0}), Failure::Invalid},
        {"7 bits per pixel, a count past the end", With(With(good, 28, {7}), 46, {0xFF, 0xFF}), Failure::Invalid},
        {"core header, 7 bits per pixel", CoreBmp(2, 1, 7, {}, {0, 0, 0, 0}), Failure::Invalid},
        {"core header, ends inside its 16-entry table", CoreBmp(2, 1, 4, Table(15, 3), {}), Failure::Read},
        {"compression 4", With(good, 30, {4}), Failure::Invalid},
        {"RLE4 with 8 bits", With(good, 30, {2}), Failure::Invalid},
        {"bit fields with 8 bits", InfoBmp(1, 1, 8, 3, Table(2), {0, 0, 0, 0}, 2, std::vector<uint8_t>(12, 0xFF)), Failure::Invalid},
        {"width 0", With(good, 18, {0}), Failure::Invalid},
        {"negative width", With(good, 18, {0xFE, 0xFF, 0xFF, 0xFF}), Failure::Invalid},
        {"height 0", With(good, 22, {0}), Failure::Invalid},
        {"run-length data stored top-down", With(rle({0, 1}), 22, {0xFE, 0xFF, 0xFF, 0xFF}), Failure::Invalid},
        {"run past the row end", rle({5, 1}), Failure::Invalid},
        {"literal past the row end", rle({2, 1, 0, 3, 1, 1, 1, 0}), Failure::Invalid},
        {"delta past the right edge", rle({0, 2, 5, 0}), Failure::Invalid},
        {"delta past the top", rle({0, 2, 0, 3}), Failure::Invalid},
        {"run above the top row", rle({0, 0, 0, 0, 1, 1}), Failure::Invalid},
        {"100000 x 100000 at 24 bits", With(good, 18, {0xA0, 0x86, 0x01, 0, 0xA0, 0x86, 0x01, 0}), Failure::Memory},
        {"width 2^31-1", With(good, 18, {0xFF, 0xFF, 0xFF, 0x7F}), Failure::Memory},
        {"height -2^31", With(good, 22, {0, 0, 0, 0x80}), Failure::Memory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectFailure(c.file, c.failure);
    }
}

}  // namespace
