// Opening pictures on the real main window: the open button (its dialog answered by the test),
// drops, reload and back, the empty-picture rule, the buttons and the current file.
#include "../toolkit/jpeg_fixture.h"
#include "JpegImage.h"
#include "open_fixture.h"

#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The JPEG fixtures of the toolkit's tests (tests/toolkit/data/jpeg).
const std::filesystem::path kJpegData =
    std::filesystem::path(TINTARA_TEST_DATA).parent_path().parent_path() / "toolkit" / "data" / "jpeg";

Bytes ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes Jpeg64x48() { return ReadAll(kJpegData / "baseline420.jpg"); }

// Blue, green, red of a preview pixel.
std::array<uint8_t, 3> PixelOf(const TBitmap& bitmap, int x, int y)
{
    const uint8_t* p = bitmap.ScanLine(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

// A new 24-bit bitmap with every byte set to `value`.
TBitmap Filled(int width, int height, uint8_t value)
{
    TBitmap bitmap(width, height, 24);
    for (int y = 0; y < height; ++y) std::fill_n(bitmap.ScanLine(y), bitmap.RowSize(), value);
    return bitmap;
}

// A message as the box shows it (with the "." it adds), or its start when `expected` ends in
// '#' (a JPEG error whose code the test does not fix).
void ExpectMessage(const std::string& shown, const std::string& expected)
{
    if (expected.back() == '#')
        EXPECT_TRUE(shown.starts_with(expected)) << shown;
    else
        EXPECT_EQ(shown, expected);
}

constexpr std::array<uint8_t, 3> kRed{0, 0, 255};
constexpr std::array<uint8_t, 3> kBlue{255, 0, 0};

// Where the stored layout puts the preview before the first fit.
constexpr TRect kStoredBounds{1, 1, 183, 287};
// A 100 x 100 picture in the 182 x 287 area of the smallest window.
constexpr TRect kSquareBounds{1, 52, 183, 234};

class OpenPictureTest : public OpenFixture {
protected:
    void SetUp() override
    {
        OpenFixture::SetUp();
        ASSERT_EQ(Form().PictureAreaWidth(), 182);
        ASSERT_EQ(Form().PictureAreaHeight(), 287);
        ASSERT_FALSE(Jpeg64x48().empty()) << "missing fixture in " << kJpegData;
        red = Write("red.bmp", SolidBmp(100, 100, 255, 0, 0));
    }

    // The window shows the red square as opened first, whatever happened since.
    void ExpectRedSquareKept()
    {
        ASSERT_EQ(Preview().Width(), 100);
        EXPECT_EQ(PixelOf(Preview(), 50, 50), kRed);
        EXPECT_EQ(PreviewBounds(), kSquareBounds);
        EXPECT_TRUE(ButtonsEnabled());
    }

    std::string red;
};

TEST_F(OpenPictureTest, OpensBitmapsAndJpegsByExtensionInAnyCase)
{
    struct Case {
        const char* name;
        Bytes bytes;
        const char* kind;
        int width, height;
        TRect bounds;
    };
    const Case cases[] = {
        {"blue.bmp", SolidBmp(100, 100, 0, 0, 255), "TBitmap", 100, 100, kSquareBounds},
        {"photo.jpg", Jpeg64x48(), "TJPEGImage", 64, 48, {1, 75, 183, 211}},
        {"PHOTO.JPG", Jpeg64x48(), "TJPEGImage", 64, 48, {1, 75, 183, 211}},
        {"tall.Jpeg", ReadAll(kJpegData / "odd17x13.jpg"), "TJPEGImage", 17, 13, {1, 74, 183, 213}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.bytes);
        Open(path);
        EXPECT_TRUE(messages.empty()) << messages.front();
        ASSERT_NE(Source(), nullptr);
        EXPECT_STREQ(Source()->ClassName(), c.kind);
        EXPECT_EQ(Preview().Width(), c.width);
        EXPECT_EQ(Preview().Height(), c.height);
        EXPECT_EQ(Preview().BitsPerPixel(), 24);
        EXPECT_EQ(PreviewBounds(), c.bounds);
        EXPECT_TRUE(ButtonsEnabled());
        EXPECT_EQ(CurrentFile(), path);
    }
}

TEST_F(OpenPictureTest, FailedReadsKeepThePictureButSetTheCurrentFile)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::string message;  // as shown (with the "." the box adds); a prefix when it ends in '#'
    };
    const Case cases[] = {
        {"a.GIF", SolidBmp(4, 4, 0, 0, 0), "拡張子 .GIF の画像形式は処理できません."},
        {"noextension", SolidBmp(4, 4, 0, 0, 0), "拡張子 . の画像形式は処理できません."},
        {"jpeg-inside.bmp", Jpeg64x48(), "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です."},
        {"bitmap-inside.jpg", SolidBmp(4, 4, 0, 0, 0), "JPEG error #"},
        {"short.bmp", {'B', 'M', 0, 0}, "ｽﾄﾘｰﾑからの読み込みｴﾗｰ."},
    };
    Open(red);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const std::string path = Write(c.name, c.bytes);
        Open(path);
        ASSERT_EQ(messages.size(), 1u);
        ExpectMessage(messages[0], c.message);
        EXPECT_STREQ(Source()->ClassName(), "TBitmap");
        ExpectRedSquareKept();
        EXPECT_EQ(CurrentFile(), path);
    }
}

TEST_F(OpenPictureTest, UnopenableFileReportsItsFullPath)
{
    if (geteuid() == 0) GTEST_SKIP() << "root opens every file";
    Open(red);
    const std::string locked = Write("locked.bmp", SolidBmp(4, 4, 0, 0, 0));
    chmod(locked.c_str(), 0);
    Open(locked);
    EXPECT_EQ(messages, std::vector<std::string>{"ﾌｧｲﾙ " + locked + " は開けません."});
    ExpectRedSquareKept();
}

TEST_F(OpenPictureTest, CancelMissingFileOrFolderDoNothing)
{
    Open(red);
    answer.reset();
    Form().SpeedButtonOpen->Click();
    EXPECT_EQ(CurrentFile(), red);
    for (const std::string& name : {(TempDir() / "missing.bmp").string(), TempDir().string()}) {
        Open(name);
        EXPECT_EQ(CurrentFile(), name);
    }
    EXPECT_TRUE(messages.empty());
    ExpectRedSquareKept();
}

TEST_F(OpenPictureTest, ZeroByteBitmapEmptiesThePreviewOnly)
{
    const std::string empty = Write("empty.bmp", {});
    Open(empty);
    EXPECT_TRUE(Preview().Empty());
    EXPECT_FALSE(ButtonsEnabled());
    EXPECT_EQ(PreviewBounds(), kStoredBounds);

    Open(red);
    Open(empty);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Preview().Width(), 0);
    EXPECT_EQ(Preview().Height(), 0);
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_EQ(PreviewBounds(), kSquareBounds);
    EXPECT_TRUE(Form().ImagePicture->Rendered().isNull());
}

// A JPEG whose pixels do not decode fails at every copy, and the preview keeps what it showed
// (rather than an empty picture after the first failure): an empty file, and one with more
// scans than the decoder takes.
TEST_F(OpenPictureTest, UndecodableJpegFailsAtEveryCopyAndKeepsThePreview)
{
    const struct {
        const char* name;
        Bytes bytes;
        std::string message;  // a prefix when it ends in '#'
    } cases[] = {
        {"empty.jpg", {}, "JPEG error #"},
        {"scans.jpg", WithScans(ReadAll(kJpegData / "progressive.jpg"), JpegMostScans + 1),
         "JPEG error #" + std::to_string(JpegTooManyScans) + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(red);
        messages.clear();
        Open(Write(c.name, c.bytes));
        ASSERT_EQ(messages.size(), 1u);
        ExpectMessage(messages[0], c.message);
        EXPECT_STREQ(Source()->ClassName(), "TJPEGImage");
        ExpectRedSquareKept();

        Form().SpeedButtonBack->Click();
        Form().SpeedButtonChange->Click();
        ASSERT_EQ(messages.size(), 3u);
        EXPECT_EQ(messages[1], messages[0]);
        EXPECT_EQ(messages[2], messages[0]);
        ExpectRedSquareKept();
    }
}

TEST_F(OpenPictureTest, IconsAndMetafilesReadButNeverReachThePreview)
{
    struct Case {
        const char* name;
        Bytes bytes;
        const char* kind;
    };
    const Case cases[] = {
        {"icon.ico", EmptyIcon(), "TIcon"},
        {"picture.emf", EmfHeader(), "TMetafile"},
    };
    Open(red);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        Open(Write(c.name, c.bytes));
        EXPECT_EQ(messages, std::vector<std::string>{std::string(c.kind) + " を TBitmap に代入することはできません."});
        EXPECT_STREQ(Source()->ClassName(), c.kind);
        ExpectRedSquareKept();
        // Converting the source again repeats the message.
        Form().SpeedButtonChange->Click();
        EXPECT_EQ(messages.size(), 2u);
        ExpectRedSquareKept();
    }
}

TEST_F(OpenPictureTest, DropOpensTheFirstFileOnly)
{
    const std::string wide = Write("wide.bmp", SolidBmp(200, 100, 0, 0, 255));
    Drop({wide, red});
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Preview().Width(), 200);
    EXPECT_EQ(PixelOf(Preview(), 0, 0), kBlue);
    EXPECT_EQ(PreviewBounds(), (TRect{1, 98, 183, 189}));
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_EQ(CurrentFile(), wide);
}

TEST_F(OpenPictureTest, DroppedFolderOrMissingFileIsIgnored)
{
    for (const std::string& name : {TempDir().string(), (TempDir() / "missing.bmp").string()}) {
        Drop({name, red});
        EXPECT_TRUE(Preview().Empty());
        EXPECT_FALSE(ButtonsEnabled());
        EXPECT_EQ(CurrentFile(), "");
    }
    Drop({});
    EXPECT_TRUE(Preview().Empty());
}

TEST_F(OpenPictureTest, UnreadableDropIsSilentButBecomesTheCurrentFile)
{
    Open(red);
    for (const auto& [name, bytes] : {std::pair{"a.GIF", SolidBmp(4, 4, 0, 0, 0)}, {"icon.ico", EmptyIcon()}}) {
        SCOPED_TRACE(name);
        const std::string path = Write(name, bytes);
        Drop({path});
        EXPECT_EQ(CurrentFile(), path);
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_EQ(PreviewBounds(), kSquareBounds);

    const std::string gif = Write("a.GIF", SolidBmp(4, 4, 0, 0, 0));
    Drop({gif});
    ExpectRedSquareKept();
    Form().SpeedButtonReLoad->Click();
    EXPECT_EQ(messages, std::vector<std::string>{"拡張子 .GIF の画像形式は処理できません."});
}

// A name cut short could name another picture; the whole name is opened.
TEST_F(OpenPictureTest, LongDroppedNameIsTakenWhole)
{
    const std::filesystem::path folder = TempDir() / std::string(120, 'd');
    std::filesystem::create_directory(folder);
    const std::string stem = folder.string() + "/";
    const std::string cut = stem + std::string(254 - stem.size() - 4, 'p') + ".bmp";
    ASSERT_EQ(cut.size(), 254u);
    const std::string whole = cut + std::string(40, 'q') + ".bmp";
    WriteBytes(cut, SolidBmp(10, 10, 255, 0, 0));
    WriteBytes(whole, SolidBmp(40, 30, 0, 0, 255));
    Drop({whole});
    EXPECT_EQ(Preview().Width(), 40);
    EXPECT_EQ(CurrentFile(), whole);
}

TEST_F(OpenPictureTest, ReloadReadsTheFileAgainWithoutRefitting)
{
    Open(red);
    WriteBytes(red, SolidBmp(50, 200, 0, 0, 255));
    Form().SpeedButtonReLoad->Click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Preview().Width(), 50);
    EXPECT_EQ(Preview().Height(), 200);
    EXPECT_EQ(PixelOf(Preview(), 0, 0), kBlue);
    EXPECT_EQ(PreviewBounds(), kSquareBounds);

    std::filesystem::remove(red);
    Form().SpeedButtonReLoad->Click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Preview().Height(), 200);
}

TEST_F(OpenPictureTest, PreviewSharesTheSourcePixelsUntilWritten)
{
    Open(red);
    const auto& source = static_cast<const TBitmap&>(*Source());
    EXPECT_TRUE(Preview().SharesPixelsWith(source));

    Form().ImagePicture->Picture().Bitmap().ScanLine(0)[0] = 1;
    EXPECT_FALSE(Preview().SharesPixelsWith(source));
    EXPECT_EQ(PixelOf(source, 0, 0), kRed);
    Form().SpeedButtonBack->Click();
    EXPECT_TRUE(Preview().SharesPixelsWith(source));
    EXPECT_EQ(PixelOf(Preview(), 0, 0), kRed);

    Open(Write("photo.jpg", Jpeg64x48()));
    const TBitmap* decoded = Source()->AsBitmap();
    ASSERT_NE(decoded, nullptr);
    EXPECT_TRUE(Preview().SharesPixelsWith(*decoded));
}

// Pictures of 2 MiB and more live in mappings of their own, whose addresses the system reuses:
// the scaled copy must follow the picture, not the address of its pixels.
TEST_F(OpenPictureTest, ScaledPreviewFollowsEveryNewPicture)
{
    const int w = 1024, h = 700;
    const std::string files[] = {Write("r.bmp", SolidBmp(w, h, 255, 0, 0)), Write("g.bmp", SolidBmp(w, h, 0, 255, 0)),
                                 Write("b.bmp", SolidBmp(w, h, 0, 0, 255))};
    TImage& image = *Form().ImagePicture;
    Open(files[0]);
    const QImage first = image.Rendered();
    ASSERT_EQ(first.size(), image.Widget()->size());
    EXPECT_EQ(first.pixel(10, 10), qRgb(255, 0, 0));
    Open(files[1]);
    Open(files[2]);
    EXPECT_EQ(image.Rendered().pixel(10, 10), qRgb(0, 0, 255));
    // A repaint at the same size reuses the scaled copy.
    EXPECT_EQ(image.Rendered().constBits(), image.Rendered().constBits());

    // Rows freed and new rows of the same size and header, most likely at the same address.
    TBitmap& preview = image.Picture().Bitmap();
    preview = Filled(w, h, 0x00);
    EXPECT_EQ(image.Rendered().pixel(10, 10), qRgb(0, 0, 0));
    preview = TBitmap();
    preview = Filled(w, h, 0xFF);
    EXPECT_EQ(image.Rendered().pixel(10, 10), qRgb(255, 255, 255));
}

}  // namespace
