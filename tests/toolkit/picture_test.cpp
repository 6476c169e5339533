// TPicture: the kind chosen by extension, reading that replaces the graphic only when it
// succeeds, and the bitmap copy of another picture.
#include "Exception.h"
#include "Picture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace {

namespace fs = std::filesystem;

TEST(PictureKindForExtension, ChoosesByExtensionInAnyCase)
{
    const struct {
        const char* Extension;
        PictureKind Kind;
    } cases[] = {
        {"bmp", PictureKind::Bitmap},  {"BMP", PictureKind::Bitmap},   {"jpg", PictureKind::Jpeg},
        {"JPG", PictureKind::Jpeg},    {"jpeg", PictureKind::Jpeg},    {"JpEg", PictureKind::Jpeg},
        {"ico", PictureKind::Icon},    {"emf", PictureKind::Metafile}, {"WMF", PictureKind::Metafile},
        {"gif", PictureKind::Unknown}, {"jpe", PictureKind::Unknown},  {"", PictureKind::Unknown},
        {"bmp ", PictureKind::Unknown}, {"png", PictureKind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureKindForExtension(c.Extension), c.Kind) << '"' << c.Extension << '"';
}

TEST(FileExtension, IsTheFileNamesLastPartAsWritten)
{
    const struct {
        const char* Path;
        const char* Extension;
    } cases[] = {
        {"/p/PHOTO.JPG", "JPG"}, {"/p/a.GIF", "GIF"}, {"/p/x.tar.gz", "gz"}, {"/p/name", ""},
        {"/p.d/name", ""},       {"/p/name.", ""},    {"rel.bmp", "bmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileExtension(c.Path), c.Extension) << c.Path;
}

// A folder of its own for each test, removed afterwards.
class PictureFiles : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("tintara_picture_" + std::to_string(::getpid()) + "_" + info->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path.string();
    }
    static std::vector<uint8_t> Data(const std::string& name)
    {
        std::ifstream in(std::string(TINTARA_TEST_DATA) + "/" + name, std::ios::binary);
        EXPECT_TRUE(in) << name;
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static std::vector<uint8_t> Icon() { return {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 22, 0, 0, 0}; }
    static std::vector<uint8_t> Emf()
    {
        std::vector<uint8_t> b(88);
        b[0] = 1, b[40] = ' ', b[41] = 'E', b[42] = 'M', b[43] = 'F';
        return b;
    }

    fs::path dir_;
};

template <typename E>
std::string MessageOf(auto&& action)
{
    try {
        action();
    } catch (const E& e) {
        return e.Message();
    }
    return "(no error)";
}

TEST_F(PictureFiles, ReadsTheKindTheExtensionNames)
{
    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
        const char* ClassName;
    } cases[] = {
        {"PHOTO.JPG", Data("jpeg/odd17x13.jpg"), "TJPEGImage"},
        {"p.jpeg", Data("jpeg/odd17x13.jpg"), "TJPEGImage"},
        {"i.ICO", Icon(), "TIcon"},
        {"e.emf", Emf(), "TMetafile"},
        {"empty.bmp", {}, "TBitmap"},  // a zero-byte bitmap is an empty picture
    };
    for (const auto& c : cases) {
        TPicture picture;
        picture.LoadFromFile(Write(c.Name, c.Bytes), 24);
        ASSERT_NE(picture.Graphic(), nullptr) << c.Name;
        EXPECT_STREQ(picture.Graphic()->ClassName(), c.ClassName) << c.Name;
    }
}

TEST_F(PictureFiles, AFailedReadKeepsThePreviousGraphic)
{
    TPicture picture;
    picture.LoadFromFile(Write("good.jpg", Data("jpeg/odd17x13.jpg")), 24);
    TGraphic* const good = picture.Graphic();
    const std::vector<uint8_t> bitmapFile = {'B', 'M', 30, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0};

    EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { picture.LoadFromFile(Write("a.GIF", {1}), 24); }),
              "拡張子 .GIF の画像形式は処理できません");
    EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { picture.LoadFromFile(Write("noext", {1}), 24); }),
              "拡張子 . の画像形式は処理できません");
    const std::string missing = (dir_ / "missing.bmp").string();
    EXPECT_EQ(MessageOf<EFOpenError>([&] { picture.LoadFromFile(missing, 24); }),
              "ﾌｧｲﾙ " + missing + " は開けません");
    EXPECT_EQ(MessageOf<EJPEG>([&] { picture.LoadFromFile(Write("bitmap.jpg", bitmapFile), 24); }),
              "JPEG error #" + std::to_string(JERR_NO_SOI));
    EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { picture.LoadFromFile(Write("jpeg.bmp", Data("jpeg/odd17x13.jpg")), 24); }),
              "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です");
    EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { picture.LoadFromFile(Write("cursor.ico", {0, 0, 2, 0, 0, 0}), 24); }),
              "ｱｲｺﾝｲﾒｰｼﾞが不正です");
    EXPECT_EQ(MessageOf<EReadError>([&] { picture.LoadFromFile(Write("cut.wmf", {0xD7, 0xCD, 0xC6, 0x9A}), 24); }),
              "ｽﾄﾘｰﾑからの読み込みｴﾗｰ");
    EXPECT_EQ(picture.Graphic(), good);
}

TEST_F(PictureFiles, BitmapReplacesAnotherKindWithAnEmptyBitmap)
{
    TPicture picture;
    EXPECT_TRUE(picture.Bitmap().Empty());  // holding nothing
    picture.LoadFromFile(Write("i.ico", Icon()), 24);
    TBitmap& bitmap = picture.Bitmap();
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(picture.Graphic(), &bitmap);
}

TEST_F(PictureFiles, PreviewCopyOfEachKind)
{
    TPicture preview;
    TPicture source;
    source.LoadFromFile(Write("p.jpg", Data("jpeg/odd17x13.jpg")), 24);
    preview.Assign(source);
    const TBitmap& decoded = *source.Graphic()->AsBitmap();
    EXPECT_EQ(preview.Bitmap().Width(), 17);
    EXPECT_TRUE(preview.Bitmap().SharesPixelsWith(decoded));
    preview.Bitmap().ScanLine(0)[0] ^= 0xFF;  // writing the preview leaves the source alone
    EXPECT_NE(preview.Bitmap().ScanLine(0)[0], decoded.ScanLine(0)[0]);

    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
        const char* Message;
    } refused[] = {
        {"i.ico", Icon(), "TIcon を TBitmap に代入することはできません"},
        {"e.emf", Emf(), "TMetafile を TBitmap に代入することはできません"},
        {"zero.jpg", {}, ""},  // decoding fails: the message is the decoder's
    };
    for (const auto& c : refused) {
        source.LoadFromFile(Write(c.Name, c.Bytes), 24);
        const std::string expected = *c.Message ? c.Message : "JPEG error #" + std::to_string(JERR_INPUT_EMPTY);
        for (int attempt = 0; attempt < 2; ++attempt)
            EXPECT_EQ(MessageOf<Exception>([&] { preview.Assign(source); }), expected) << c.Name;
        EXPECT_EQ(preview.Bitmap().Width(), 17) << "preview changed by " << c.Name;
    }

    preview.Assign(TPicture());  // a source holding nothing gives an empty bitmap
    EXPECT_TRUE(preview.Bitmap().Empty());
}

}  // namespace
