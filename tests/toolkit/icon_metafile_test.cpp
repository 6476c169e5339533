// The headers of icons and metafiles: what reads, the size taken from it, and the failures.
#include "Exception.h"
#include "Picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Writes v little-endian, low byte first: 1440 (0x05A0) puts 0xA0 at `at` and 0x05 after it; a
// negative value keeps its two's-complement bits, so -100 gives 0x9C, 0xFF.
void Put16(Bytes& b, size_t at, int v)
{
    b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8);
}

// Two 16-bit halves, low half first, so 108 becomes 6C 00 00 00; the masks keep the bits of values
// above INT_MAX, such as the value Wmf writes at offset 0.
void Put32(Bytes& b, size_t at, int64_t v)
{
    Put16(b, at, int(v & 0xFFFF)), Put16(b, at + 2, int((v >> 16) & 0xFFFF));
}

// Builds the whole 22-byte header (type at 2, count at 4, the first entry's width and height bytes
// at 6 and 7), then cuts or zero-pads it to size. The cases show that 6 bytes read when there are
// no entries, while one entry needs all 22 (21 fails).
Bytes Icon(int type, int count, int width, int height, size_t size = 22)
{
    Bytes b(22);
    Put16(b, 2, type), Put16(b, 4, count);
    b[6] = uint8_t(width), b[7] = uint8_t(height);
    b.resize(size);
    return b;
}

// An enhanced metafile header record with the frame in hundredths of a millimetre.
Bytes Emf(int right, int bottom, uint32_t signature = 0x464D4520, size_t size = 108)
{
    // Only right and bottom are set, at 32 and 36, so the frame starts at zero: 2540 by 1270
    // hundredths of a millimetre is 1 by 0.5 inch, read as 96 by 48 pixels. The cases show that 88
    // bytes still read and 87 fail.
    Bytes b(108);
    Put32(b, 0, 1), Put32(b, 4, 108);
    Put32(b, 32, right), Put32(b, 36, bottom);
    Put32(b, 40, signature);
    b.resize(size);
    return b;
}

// A placeable metafile header; checksumDelta spoils the checksum.
Bytes Wmf(int left, int top, int right, int bottom, int inch, int checksumDelta = 0, size_t size = 40)
{
    // The size is the frame's extent over units per inch, at 96 pixels per inch. 1440 units at
    // 1440 per inch gives 96, and the flipped frame from 100 to -100 spans 200 at 200 per inch,
    // again 96, so the extent is taken as a magnitude.
    Bytes b(22);
    Put32(b, 0, 0x9AC6CDD7);
    Put16(b, 6, left), Put16(b, 8, top), Put16(b, 10, right), Put16(b, 12, bottom);
    Put16(b, 14, inch);
    int sum = 0;
    // The checksum is the XOR of the ten 16-bit words at offsets 0 to 18.
    for (size_t at = 0; at < 20; at += 2)
        sum ^= b[at] | b[at + 1] << 8;
    // Any nonzero checksumDelta flips bits of the stored sum so it no longer matches.
    Put16(b, 20, sum ^ checksumDelta);
    b.resize(size);
    return b;
}

enum class Outcome { Reads, InvalidGraphic, ReadError };

// Width and Height are checked only for Reads, and Message only for InvalidGraphic.
struct HeaderCase {
    const char* Name;
    PictureKind Kind;
    Bytes Data;
    Outcome Expected;
    int Width = 0, Height = 0;
    const char* Message = "";
};

class GraphicHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(GraphicHeader, ReadsOrFailsWithItsMessage)
{
    const HeaderCase& c = GetParam();
    TPicture picture;
    try {
        picture.LoadFromBytes(c.Data, c.Kind, 24);
        // Reaching here means the load succeeded, which passes only for a Reads case; an exception
        // of any other type escapes and fails the test.
        ASSERT_EQ(c.Expected, Outcome::Reads);
        EXPECT_EQ(picture.Graphic()->Width(), c.Width);
        EXPECT_EQ(picture.Graphic()->Height(), c.Height);
    } catch (const EInvalidGraphic& e) {
        ASSERT_EQ(c.Expected, Outcome::InvalidGraphic) << e.what();
        EXPECT_EQ(e.Message(), c.Message);
    } catch (const EReadError& e) {
        ASSERT_EQ(c.Expected, Outcome::ReadError) << e.what();
        // Every read error carries this one fixed message, so the cases give none.
        EXPECT_EQ(e.Message(), "ｽﾄﾘｰﾑからの読み込みｴﾗｰ");
    }
}

const char* const BadIcon = "ｱｲｺﾝｲﾒｰｼﾞが不正です";
const char* const BadMetafile = "ﾒﾀﾌｧｲﾙが不正です";
constexpr PictureKind icon = PictureKind::Icon;
constexpr PictureKind meta = PictureKind::Metafile;

// The lambda names each instance by its Name, which therefore must be unique and usable as a test
// name.
INSTANTIATE_TEST_SUITE_P(Cases, GraphicHeader, testing::Values(
    HeaderCase{"icon", icon, Icon(1, 2, 32, 48), Outcome::Reads, 32, 48},
    HeaderCase{"icon_type0_256", icon, Icon(0, 1, 0, 0), Outcome::Reads, 256, 256},
    HeaderCase{"icon_no_entries", icon, Icon(1, 0, 0, 0, 6), Outcome::Reads, 0, 0},
    HeaderCase{"cursor", icon, Icon(2, 1, 32, 32), Outcome::InvalidGraphic, 0, 0, BadIcon},
    HeaderCase{"icon_5_bytes", icon, Icon(1, 1, 0, 0, 5), Outcome::ReadError},
    HeaderCase{"icon_entry_cut", icon, Icon(1, 1, 32, 32, 21), Outcome::ReadError},
    HeaderCase{"icon_empty", icon, {}, Outcome::ReadError},
    HeaderCase{"emf", meta, Emf(2540, 1270), Outcome::Reads, 96, 48},
    HeaderCase{"emf_header_only", meta, Emf(5080, 2540, 0x464D4520, 88), Outcome::Reads, 192, 96},
    HeaderCase{"emf_signature", meta, Emf(2540, 1270, 0x464D4521), Outcome::InvalidGraphic, 0, 0, BadMetafile},
    HeaderCase{"emf_cut", meta, Emf(2540, 1270, 0x464D4520, 87), Outcome::ReadError},
    HeaderCase{"wmf", meta, Wmf(0, 0, 1440, 720, 1440), Outcome::Reads, 96, 48},
    HeaderCase{"wmf_flipped", meta, Wmf(100, 50, -100, -50, 200), Outcome::Reads, 96, 48},
    HeaderCase{"wmf_checksum", meta, Wmf(0, 0, 1440, 720, 1440, 1), Outcome::InvalidGraphic, 0, 0, BadMetafile},
    HeaderCase{"wmf_zero_inch", meta, Wmf(0, 0, 1440, 720, 0), Outcome::InvalidGraphic, 0, 0, BadMetafile},
    HeaderCase{"wmf_cut", meta, Wmf(0, 0, 1440, 720, 1440, 0, 21), Outcome::ReadError},
    HeaderCase{"plain_wmf", meta, Bytes{1, 0, 9, 0, 0, 3, 0, 0, 0, 0}, Outcome::InvalidGraphic, 0, 0, BadMetafile},
    HeaderCase{"meta_3_bytes", meta, Bytes{0xD7, 0xCD, 0xC6}, Outcome::ReadError}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.Name); });

}  // namespace
