// TJPEGImage against djpeg's renderings of the same files with the same settings, the warnings
// of damaged files, and its failures at reading and at decoding.
#include "Exception.h"
#include "JpegImage.h"
#include "jpeg_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace {

std::vector<uint8_t> ReadData(const std::string& name)
{
    std::ifstream in(std::string(TINTARA_TEST_DATA) + "/jpeg/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// What djpeg wrote: a bottom-up bitmap, 24 bits, or 8 bits with a 256-entry palette of
// which the first colours are the quantizer's.
struct Rendering {
    int Width = 0, Height = 0, Bits = 0;
    std::vector<TRGBQuad> Palette;
    std::vector<std::vector<uint8_t>> Rows;  // top row first
};

Rendering ReadRendering(const std::string& name)
{
    const std::vector<uint8_t> b = ReadData(name);
    Rendering r;
    r.Width = int(U32(b, 18));
    r.Height = int(U32(b, 22));
    r.Bits = b[28];
    const size_t pixels = U32(b, 10);
    for (size_t at = 14 + U32(b, 14); at < pixels; at += 4)
        r.Palette.push_back({b[at], b[at + 1], b[at + 2], b[at + 3]});
    const size_t rowSize = (r.Width * r.Bits + 31) / 32 * 4;
    for (int y = r.Height - 1; y >= 0; --y)
        r.Rows.emplace_back(b.begin() + pixels + y * rowSize, b.begin() + pixels + (y + 1) * rowSize);
    return r;
}

std::string ErrorMessage(int code) { return "JPEG error #" + std::to_string(code); }

struct DecodeCase {
    const char* Jpeg;
    const char* Expected;
    int ScreenBits;
    size_t Colours = 0;  // of an 8-bit output: 236, fewer when the picture has fewer pixels
    int Warning = 0;     // the first warning's message code
};

void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.Expected; }

class JpegDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(JpegDecode, MatchesDjpegByteForByte)
{
    const DecodeCase& c = GetParam();
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(ReadData(c.Jpeg), c.ScreenBits);
    const Rendering expected = ReadRendering(c.Expected);
    EXPECT_EQ(jpeg.Width(), expected.Width);
    EXPECT_EQ(jpeg.Height(), expected.Height);

    const TBitmap* bitmap = jpeg.AsBitmap();
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->Width(), expected.Width);
    ASSERT_EQ(bitmap->Height(), expected.Height);
    ASSERT_EQ(bitmap->BitsPerPixel(), expected.Bits);
    for (int y = 0; y < expected.Height; ++y) {
        const uint8_t* row = bitmap->ScanLine(y);
        ASSERT_EQ(std::vector<uint8_t>(row, row + bitmap->RowSize()), expected.Rows[y]) << "row " << y;
    }
    if (expected.Bits == 8) {
        ASSERT_EQ(bitmap->Palette().size(), c.Colours);
        const std::vector<TRGBQuad> quantizer(expected.Palette.begin(),
                                              expected.Palette.begin() + c.Colours);
        EXPECT_EQ(bitmap->Palette(), quantizer);
    } else {
        EXPECT_TRUE(bitmap->Palette().empty());
    }
    EXPECT_EQ(jpeg.Warning().Code, c.Warning);
    EXPECT_EQ(jpeg.Warning().Text.empty(), c.Warning == 0) << jpeg.Warning().Text;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JpegDecode, testing::Values(
    DecodeCase{"baseline420.jpg", "baseline420.bgr24.bmp", 24},
    DecodeCase{"sample444.jpg", "sample444.bgr24.bmp", 24},
    DecodeCase{"progressive.jpg", "progressive.bgr24.bmp", 32},
    DecodeCase{"restart.jpg", "restart.bgr24.bmp", 24},
    DecodeCase{"odd17x13.jpg", "odd17x13.bgr24.bmp", 16},
    DecodeCase{"truncated.jpg", "truncated.bgr24.bmp", 24, 0, JWRN_JPEG_EOF},   // warnings only
    DecodeCase{"progressive-cut.jpg", "progressive-cut.bgr24.bmp", 24, 0, JWRN_JPEG_EOF},  // block smoothing
    DecodeCase{"grey.jpg", "grey.grey8.bmp", 24, 236},        // grey at any depth
    DecodeCase{"baseline420.jpg", "baseline420.colour8.bmp", 8, 236},
    DecodeCase{"progressive.jpg", "progressive.colour8.bmp", 8, 236},
    DecodeCase{"odd17x13.jpg", "odd17x13.colour8.bmp", 4, 220}));  // 221 pixels

TEST(JpegImage, DecodesOnceAndKeepsTheBitmap)
{
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(ReadData("baseline420.jpg"), 24);
    const TBitmap* first = jpeg.AsBitmap();
    const TBitmap* again = jpeg.AsBitmap();
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->BitsPerPixel(), 24);
}

TEST(JpegImage, HeadersTheLibraryRejectsFailAtReading)
{
    std::vector<uint8_t> bitmapFile = {'B', 'M', 0x3e, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0};
    std::vector<uint8_t> noFrame = ReadData("baseline420.jpg");
    noFrame.resize(20);  // SOI and part of the APP0 segment
    const struct {
        std::vector<uint8_t> Bytes;
        int Code;
    } cases[] = {{bitmapFile, JERR_NO_SOI}, {noFrame, JERR_NO_IMAGE}};
    for (const auto& c : cases) {
        TJPEGImage jpeg;
        try {
            jpeg.LoadFromBytes(c.Bytes, 24);
            ADD_FAILURE() << "no error for code " << c.Code;
        } catch (const EJPEG& e) {
            EXPECT_EQ(e.Message(), ErrorMessage(c.Code));
        }
    }
}

// Width and height as stored in the frame header (SOF0) of a baseline file.
std::vector<uint8_t> WithFrameSize(std::vector<uint8_t> bytes, int width, int height)
{
    for (size_t i = 0; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = uint8_t(height >> 8), bytes[i + 6] = uint8_t(height);
            bytes[i + 7] = uint8_t(width >> 8), bytes[i + 8] = uint8_t(width);
            return bytes;
        }
    }
    ADD_FAILURE() << "no SOF0";
    return bytes;
}

TEST(JpegImage, TooLargeAPictureFailsAtReadingWithOutOfMemory)
{
    TJPEGImage jpeg;
    try {
        jpeg.LoadFromBytes(WithFrameSize(ReadData("baseline420.jpg"), 60000, 60000), 24);
        FAIL() << "no error";
    } catch (const EOSError& e) {
        EXPECT_EQ(e.Message(), "Win32 ｴﾗｰ。ｺｰﾄﾞ: 8.\nこのコマンドを実行するのに十分な記憶域がありません。");
    }
    // Just under the cap reads (nothing is allocated before decoding).
    jpeg.LoadFromBytes(WithFrameSize(ReadData("baseline420.jpg"), 16384, 21845), 24);
    EXPECT_EQ(jpeg.Width(), 16384);
}

// A progressive file whose second scan asks for an impossible band (start after end): its
// headers read, its decoding stops with a fatal error.
std::vector<uint8_t> WithBadSecondScan()
{
    std::vector<uint8_t> bytes = ReadData("progressive.jpg");
    int scans = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA && ++scans == 2) {
            const size_t band = i + 5 + 2 * bytes[i + 4];  // after the component selectors
            bytes[band] = 6, bytes[band + 1] = 5;
            return bytes;
        }
    }
    ADD_FAILURE() << "no second scan";
    return bytes;
}

TEST(JpegImage, DecodingFailureRepeatsAtEveryRequest)
{
    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
        int ScreenBits;
        int Code;
    } cases[] = {
        {"zero bytes", {}, 24, JERR_INPUT_EMPTY},
        {"cmyk", ReadData("cmyk.jpg"), 24, JERR_CONVERSION_NOTIMPL},
        {"cmyk, 8-bit screen", ReadData("cmyk.jpg"), 8, JERR_CONVERSION_NOTIMPL},
        {"bad scan", WithBadSecondScan(), 24, JERR_BAD_PROGRESSION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TJPEGImage jpeg;
        jpeg.LoadFromBytes(c.Bytes, c.ScreenBits);
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                jpeg.AsBitmap();
                ADD_FAILURE() << "no error at attempt " << attempt;
            } catch (const EJPEG& e) {
                EXPECT_EQ(e.Message(), ErrorMessage(c.Code));
            }
        }
    }
}

// A file that sends a scan again and again: the decoder takes up to JpegMostScans scans and
// stops at the next with the glue's own code, whatever the output.
TEST(JpegImage, MoreScansThanTheLimitFailToDecode)
{
    const std::vector<uint8_t> progressive = ReadData("progressive.jpg");
    for (const int screenBits : {24, 8}) {
        SCOPED_TRACE(screenBits);
        TJPEGImage atLimit;
        atLimit.LoadFromBytes(WithScans(progressive, JpegMostScans), screenBits);
        EXPECT_NO_THROW(atLimit.AsBitmap());

        TJPEGImage beyond;
        beyond.LoadFromBytes(WithScans(progressive, JpegMostScans + 1), screenBits);
        try {
            beyond.AsBitmap();
            ADD_FAILURE() << "no error";
        } catch (const EJPEG& e) {
            EXPECT_EQ(e.Message(), ErrorMessage(JpegTooManyScans));
            EXPECT_EQ(e.Cause(), "JPEG image has more than 500 scans");
        }
    }
}

TEST(JpegImage, ReadingAgainStartsOver)
{
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(std::span<const uint8_t>(), 24);
    EXPECT_THROW(jpeg.AsBitmap(), EJPEG);
    jpeg.LoadFromBytes(ReadData("odd17x13.jpg"), 24);
    EXPECT_EQ(jpeg.AsBitmap()->Width(), 17);
}

}  // namespace
