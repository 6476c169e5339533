// The bitmap reader and writer over the public BMP corpus: every good file matches its
// reference rendering and survives a save and read back unchanged; every questionable or bad
// file reads or fails with a toolkit message, never anything worse.
#include "Bitmap.h"
#include "BmpReader.h"
#include "BmpWriter.h"
#include "Exception.h"
#include "FileIO.h"
#include "Messages.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

const fs::path Suite = fs::path(TINTARA_BMP_SUITE);

TBitmap Read(const fs::path& file) { return ReadBmp(ReadFileBytes(file.string()), 24); }

// The corpus's files in one of its folders; a missing or empty folder fails the test that asked.
std::vector<fs::path> FilesIn(const char* folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(Suite / folder, error))
        files.push_back(entry.path());
    if (files.empty())
        ADD_FAILURE() << "the BMP corpus has no files at " << Suite / folder;
    std::sort(files.begin(), files.end());
    return files;
}

// Good files whose reference rendering carries another name: the same picture stored another
// way. pal8nonsquare is compared with the unstretched rendering, as the preview never
// resamples.
const std::map<std::string, std::string> ReferenceOf = {
    {"pal1wb", "pal1"}, {"pal4rle", "pal4"}, {"pal8-0", "pal8"}, {"pal8nonsquare", "pal8nonsquare-e"},
    {"pal8os2", "pal8"}, {"pal8rle", "pal8"}, {"pal8topdown", "pal8"}, {"pal8v4", "pal8"},
    {"pal8v5", "pal8"}, {"rgb16-565pal", "rgb16-565"}, {"rgb16bfdef", "rgb16"}, {"rgb24pal", "rgb24"},
    {"rgb32", "rgb24"}, {"rgb32bf", "rgb24"}, {"rgb32bfdef", "rgb24"},
};

TEST(BmpSuite, GoodFilesMatchTheirReferencePixelForPixel)
{
    for (const fs::path& file : FilesIn("g")) {
        const std::string stem = file.stem().string();
        SCOPED_TRACE(stem);
        const auto renamed = ReferenceOf.find(stem);
        const fs::path reference = Suite / "reference" / ((renamed == ReferenceOf.end() ? stem : renamed->second) + ".png");
        const QImage expected = QImage(QString::fromStdString(reference.string())).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(expected.isNull()) << reference;

        TBitmap bitmap = Read(file);
        bitmap.SetBitsPerPixel(24);
        ASSERT_EQ(bitmap.Width(), expected.width());
        ASSERT_EQ(bitmap.Height(), expected.height());
        int mismatches = 0;
        for (int y = 0; y < bitmap.Height(); ++y) {
            const uint8_t* row = std::as_const(bitmap).ScanLine(y);
            for (int x = 0; x < bitmap.Width(); ++x) {
                const QRgb want = expected.pixel(x, y);
                const uint8_t* got = row + 3 * x;
                if (got[2] != qRed(want) || got[1] != qGreen(want) || got[0] != qBlue(want))
                    ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(BmpSuite, GoodFilesSurviveASaveAndReadBack)
{
    for (const fs::path& file : FilesIn("g")) {
        SCOPED_TRACE(file.filename().string());
        const TBitmap original = Read(file);
        const TBitmap copy = ReadBmp(WriteBmp(original), 24);
        ASSERT_EQ(copy.Width(), original.Width());
        ASSERT_EQ(copy.Height(), original.Height());
        EXPECT_EQ(copy.BitsPerPixel(), original.BitsPerPixel());
        EXPECT_EQ(copy.Palette(), original.Palette());
        EXPECT_EQ(copy.Header().CoreHeader, original.Header().CoreHeader);
        EXPECT_EQ(copy.Header().TopDown, original.Header().TopDown);
        const size_t used = (size_t(original.Width()) * size_t(original.BitsPerPixel()) + 7) / 8;
        for (int y = 0; y < original.Height(); ++y)
            ASSERT_TRUE(std::equal(original.ScanLine(y), original.ScanLine(y) + used, copy.ScanLine(y))) << "row " << y;
    }
}

TEST(BmpSuite, QuestionableAndBadFilesReadOrFailWithAToolkitMessage)
{
    const std::set<std::string> messages = {
        Msg::ReadError, Msg::InvalidBitmap, "Win32 ｴﾗｰ。ｺｰﾄﾞ: 8.\nこのコマンドを実行するのに十分な記憶域がありません。"};
    for (const char* folder : {"q", "b"}) {
        for (const fs::path& file : FilesIn(folder)) {
            SCOPED_TRACE(file.string());
            try {
                const TBitmap bitmap = Read(file);
                EXPECT_FALSE(bitmap.Empty());
                TBitmap colour = bitmap;
                colour.SetBitsPerPixel(24);  // every pixel decodes
                const TBitmap back = ReadBmp(WriteBmp(bitmap), 24);
                EXPECT_EQ(back.Width(), bitmap.Width());
            } catch (const Exception& e) {
                EXPECT_TRUE(messages.count(e.Message())) << e.Message();
            }
        }
    }
}

}  // namespace
