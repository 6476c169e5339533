// The convert button on the real main window: pictures opened through the open handler are
// converted by SpeedButtonChangeClick and compared, pixel for pixel, with the colour rule and
// the luminance computed here independently in 80-bit extended arithmetic.
#include "save_fixture.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

class ConvertTest : public PictureWindowTest {
protected:
    // The preview is 24-bit and every pixel is the monotone colour of expected(x, y).
    template <class Source>
    void ExpectMonotone(int width, int height, int cb, int cr, Source source)
    {
        ASSERT_EQ(Preview().BitsPerPixel(), 24);
        ASSERT_EQ(Preview().Width(), width);
        ASSERT_EQ(Preview().Height(), height);
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (PreviewPixel(x, y) != Monotone(source(x, y), cb, cr) && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y;
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(messages.empty());
    }
};

TEST_F(ConvertTest, GreyLevelsDropByOneUnderTheNeutralTintAndTheTableFollowsTheTint)
{
    const auto grey = [](int x, int) { return Bgr{uint8_t(x), uint8_t(x), uint8_t(x)}; };
    Open("grey.bmp", InfoBmp(256, 2, 24, 0, {}, StoredRows24(256, 2, false, 0, grey)));
    Convert(0, 0);
    for (int c = 0; c < 256; ++c) {
        const uint8_t want = uint8_t(std::max(c - 1, 0));
        EXPECT_EQ(PreviewPixel(c, 1), (Bgr{want, want, want})) << "grey " << c;
    }
    for (int i = 0; i < 256; ++i) {
        const Bgr colour = ReferenceColour(i, 0, 0);
        EXPECT_EQ(Form().TintTableNow()[i], uint32_t(colour[2] | colour[1] << 8 | colour[0] << 16)) << i;
    }
    // The tint of the moment of the conversion is the one used, and the table is rebuilt.
    Convert(-22, 16);
    ExpectMonotone(256, 2, -22, 16, grey);
    EXPECT_EQ(Form().TintTableNow()[192], 0x0099BCD6u);
}

TEST_F(ConvertTest, WhiteAndBlackUnderTheSuntanTint)
{
    const auto halves = [](int x, int) { return x == 0 ? Bgr{255, 255, 255} : Bgr{0, 0, 0}; };
    Open("bw.bmp", InfoBmp(2, 1, 24, 0, {}, StoredRows24(2, 1, false, 0, halves)));
    Convert(-22, 16);
    EXPECT_EQ(PreviewPixel(0, 0), (Bgr{215, 250, 255}));  // entry 254
    EXPECT_EQ(PreviewPixel(1, 0), (Bgr{0, 0, 22}));       // entry 0
}

TEST_F(ConvertTest, EachConversionStartsFromThePictureAsReadAndLeavesTheSourceAlone)
{
    Open("noise.bmp", InfoBmp(37, 23, 24, 0, {}, StoredRows24(37, 23, false, 0, Noise)));
    const TBitmap& source = *Form().ImageSrc->Picture().Graphic()->AsBitmap();
    Convert(0, 0);
    Convert(0, 0);
    ExpectMonotone(37, 23, 0, 0, Noise);
    Convert(40, -90);
    Convert(-22, 16);
    ExpectMonotone(37, 23, -22, 16, Noise);
    EXPECT_FALSE(Preview().SharesPixelsWith(source));
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(PixelOf(source, x, y), Noise(x, y)) << x << "," << y;
}

TEST_F(ConvertTest, APaletteSourceIsConvertedByItsColoursInto24Bits)
{
    // 8 bits, 200 entries: index i has blue i, green 2i, red 3i; pixel (x, y) holds index (x + 3y) % 200.
    const int width = 21, height = 9, rowSize = 24;
    std::vector<uint8_t> data;
    for (int i = 0; i < height; ++i) {
        const int y = height - 1 - i;
        for (int x = 0; x < rowSize; ++x) data.push_back(x < width ? uint8_t((x + 3 * y) % 200) : 0);
    }
    Open("palette.bmp", InfoBmp(width, height, 8, 0, Table(200), data, 200));
    ASSERT_EQ(Preview().BitsPerPixel(), 8);
    Convert(5, 16);
    ExpectMonotone(width, height, 5, 16, [](int x, int y) {
        const int index = (x + 3 * y) % 200;
        return Bgr{uint8_t(index), uint8_t(2 * index), uint8_t(3 * index)};
    });
}

TEST_F(ConvertTest, RowPaddingKeepsItsBytes)
{
    // Width 5: 15 pixel bytes and one padding byte a row, stored as 0xA5 in the file.
    Open("width5.bmp", InfoBmp(5, 4, 24, 0, {}, StoredRows24(5, 4, false, 0xA5, Noise)));
    const TBitmap& source = *Form().ImageSrc->Picture().Graphic()->AsBitmap();
    Convert(-22, 16);
    ExpectMonotone(5, 4, -22, 16, Noise);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(Preview().ScanLine(y)[15], source.ScanLine(y)[15]) << "row " << y;
    // Converting a picture that is already the preview's own (no longer shared) keeps them too.
    TBitmap own = Preview();
    Form().ImagePicture->Picture().Bitmap() = TBitmap();
    Form().ImageSrc->Picture().Bitmap() = own;
    Convert(0, 0);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(Preview().ScanLine(y)[15], own.ScanLine(y)[15]) << "row " << y;
}

TEST_F(ConvertTest, RowZeroIsTheTopRowOfATopDownFile)
{
    Open("topdown.bmp", InfoBmp(7, -6, 24, 0, {}, StoredRows24(7, 6, true, 0, Noise)));
    Convert(-128, -127);
    ExpectMonotone(7, 6, -128, -127, Noise);
}

TEST_F(ConvertTest, AnIconOrMetafileSourceLeavesThePreviewAndTheTable)
{
    Open("picture.bmp", InfoBmp(3, 2, 24, 0, {}, StoredRows24(3, 2, false, 0, Noise)));
    Convert(-22, 16);
    const TintTable table = Form().TintTableNow();
    const TBitmap before = Preview();
    const LE placeable = LE().u32(0x9AC6CDD7).u16(0).u16(0).u16(0).u16(96).u16(96).u16(96).u32(0);
    LE metafile = placeable;
    uint16_t checksum = 0;
    for (size_t i = 0; i < 20; i += 2) checksum ^= uint16_t(placeable.bytes[i] | placeable.bytes[i + 1] << 8);
    metafile.u16(checksum);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* className;
    } cases[] = {
        {"icon.ico", {0, 0, 1, 0, 1, 0, 32, 32, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 22, 0, 0, 0}, "TIcon"},
        {"drawing.wmf", metafile.bytes, "TMetafile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        Open(c.name, c.bytes);  // read as the source, refused as the preview
        ASSERT_EQ(std::string(Form().ImageSrc->Picture().Graphic()->ClassName()), c.className);
        messages.clear();
        Convert(0, 0);
        EXPECT_EQ(messages, std::vector<std::string>{std::string(c.className) + " を TBitmap に代入することはできません."});
        EXPECT_EQ(Form().TintTableNow(), table);
        EXPECT_TRUE(Preview().SharesPixelsWith(before));
    }
}

// Counts the paint events an image control receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST_F(ConvertTest, ThePreviewIsRedrawnBeforeTheClickReturns)
{
    Form().Show();
    Open("picture.bmp", InfoBmp(40, 30, 24, 0, {}, StoredRows24(40, 30, false, 0, Noise)));
    QApplication::processEvents();
    PaintCounter counter;
    Form().ImagePicture->Widget()->installEventFilter(&counter);
    Convert(-22, 16);  // no event processing between the click and the count
    EXPECT_GE(counter.paints, 1);
    const QImage shown = Form().ImagePicture->Rendered();
    const Bgr corner = Monotone(Noise(0, 0), -22, 16);
    EXPECT_EQ(shown.pixel(0, 0), qRgb(corner[2], corner[1], corner[0]));
}

}  // namespace
