// TPicture: the kind chosen by extension, reading that replaces the graphic only when it
// succeeds, bitmaps read from their files as from their bytes, and the bitmap copy of another
// picture.
#include "BmpReader.h"
#include "Exception.h"
#include "Picture.h"
#include "bmp_fixture.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace {

namespace fs = std::filesystem;

// Matching ignores case but is otherwise exact: a trailing space, "jpe" and the empty extension
// all give Unknown, and only the six listed extensions map to a kind.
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

// The extension is the text after the last dot of the file name, with its case kept. A dot in a
// folder name ("/p.d/name") does not count, and a name ending in a dot has an empty extension.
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
    // Putting the process id and test name in the folder keeps concurrent runs and different tests
    // apart; TearDown's remove_all also takes the FIFOs, sockets and symlinks that tests leave
    // there.
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("tintara_picture_" + std::to_string(::getpid()) + "_" + info->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The temporary stream is closed at the end of the statement, so the file is complete before
    // its path is returned.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path.string();
    }
    // A missing data file records a failure and yields no bytes, so the test goes on with empty
    // input.
    static std::vector<uint8_t> Data(const std::string& name)
    {
        std::ifstream in(std::string(TINTARA_TEST_DATA) + "/" + name, std::ios::binary);
        EXPECT_TRUE(in) << name;
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // A one-entry icon header of 22 bytes, with type 1, count 1 and a 16 by 16 first entry, laid
    // out like the icon header tests' Icon(1, 1, 16, 16).
    static std::vector<uint8_t> Icon() { return {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 22, 0, 0, 0}; }
    // 88 bytes, the shortest metafile header that still reads in the header tests, with the record
    // type 1 at offset 0 and the signature bytes at 40 to 43.
    static std::vector<uint8_t> Emf()
    {
        std::vector<uint8_t> b(88);
        b[0] = 1, b[40] = ' ', b[41] = 'E', b[42] = 'M', b[43] = 'F';
        return b;
    }

    fs::path dir_;
};

// Only exceptions of type E are caught; any other escapes to the test. "(no error)" is the result
// when action returns, and several tests compare against that text.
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

// The extension alone picks the class, so each file here reads as the kind its name gives.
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

// Each failing load below is followed by a check that the graphic read first is still the same
// object.
TEST_F(PictureFiles, AFailedReadKeepsThePreviousGraphic)
{
    TPicture picture;
    picture.LoadFromFile(Write("good.jpg", Data("jpeg/odd17x13.jpg")), 24);
    TGraphic* const good = picture.Graphic();
    // A 14-byte bitmap file header; in a .jpg file it fails as a JPEG because the extension, not
    // the content, chooses the reader.
    const std::vector<uint8_t> bitmapFile = {'B', 'M', 30, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0};

    EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { picture.LoadFromFile(Write("a.GIF", {1}), 24); }),
              "拡張子 .GIF の画像形式は処理できません");
    EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { picture.LoadFromFile(Write("noext", {1}), 24); }),
              "拡張子 . の画像形式は処理できません");
    // The open failure message carries the full path as given.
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

// The message of a load run in another thread. A load still waiting after five seconds (in the
// open of a FIFO without a writer) fails the test and is then set free by a writer.
std::string LoadMessage(TPicture& picture, const std::string& path)
{
    // The load runs on its own thread so that a reader blocked in open cannot hang the test. Both
    // lambdas capture by reference, which holds because load.get() is reached before this function
    // returns.
    auto load = std::async(std::launch::async, [&] { return MessageOf<Exception>([&] { picture.LoadFromFile(path, 24); }); });
    if (load.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
        ADD_FAILURE() << path << " kept the reader waiting";
        // Opening the FIFO for reading and writing gives the blocked reader a writer, and closing
        // it at once lets that open return, so get() below can finish.
        close(open(path.c_str(), O_RDWR));
    }
    return load.get();
}

// Each of these names has a picture extension, so only its file type, not its name, can make the
// load fail.
TEST_F(PictureFiles, WhatIsNoRegularFileFailsAtOnceAndChangesNothing)
{
    TPicture picture;
    picture.LoadFromFile(Write("good.jpg", Data("jpeg/odd17x13.jpg")), 24);
    TGraphic* const good = picture.Graphic();

    const std::string fifo = (dir_ / "fifo.bmp").string(), fifoJpeg = (dir_ / "fifo.jpg").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(fifoJpeg.c_str(), 0600), 0);
    const std::string folder = (dir_ / "folder.bmp").string();
    fs::create_directory(folder);
    const std::string device = (dir_ / "null.jpg").string();
    // The link ends at a character device, so this covers a path that opens without error yet is
    // no regular file.
    fs::create_symlink("/dev/null", device);
    // sun_path starts zeroed and at most its size minus one byte is copied, so the path stays
    // null-terminated.
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
    const std::string socketPath = (dir_ / "socket.bmp").string();
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    // bind creates the socket file at socketPath; TearDown's remove_all deletes it after the
    // listener is closed.
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    for (const std::string& path : {fifo, fifoJpeg, folder, device, socketPath}) {
        EXPECT_EQ(LoadMessage(picture, path), "ﾌｧｲﾙ " + path + " は開けません");
        EXPECT_EQ(picture.Graphic(), good) << path;
    }
    close(listener);
}

// 50 GB files that are almost all hole: the headers decide, and no more of a file is read or
// held than its picture needs, so a picture with a huge tail reads as it would without it.
TEST_F(PictureFiles, HugeFilesAreJudgedByTheirHeaders)
{
    // The same out-of-memory message the JPEG reader gives for a frame too large to decode.
    const std::string notEnoughMemory = "Win32 ｴﾗｰ。ｺｰﾄﾞ: 8.\nこのコマンドを実行するのに十分な記憶域がありません。";
    // A 1 x 1 24-bit bitmap whose header counts 2^28 colours, a table of 1 GiB.
    std::vector<uint8_t> hugeTable{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0};
    hugeTable.resize(54);
    // Byte 49 is the top byte of the colour count at offset 46, so the count is 0x10000000, 2^28,
    // and at 4 bytes per entry the table is 1 GiB.
    hugeTable[49] = 0x10;
    const struct {
        const char* Name;
        std::vector<uint8_t> Head;
        std::string Message;
    } cases[] = {
        {"zeros.bmp", {}, "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です"},
        {"zeros.jpg", {}, "JPEG error #" + std::to_string(JERR_NO_SOI)},
        {"tail.bmp", Data("jpeg/odd17x13.bgr24.bmp"), "(no error)"},
        {"tail.jpg", Data("jpeg/odd17x13.jpg"), "(no error)"},
        {"huge-table.bmp", hugeTable, notEnoughMemory},
        {"no-headers-in-reach.jpg", {0xFF, 0xD8}, notEnoughMemory},
    };
    for (const auto& c : cases) {
        const std::string path = Write(c.Name, c.Head);
        // off_t{50} << 30 is 53,687,091,200 bytes. truncate extends the file with a hole, so the
        // head written above is followed by zeros up to that size.
        ASSERT_EQ(truncate(path.c_str(), off_t{50} << 30), 0);
        TPicture picture;
        EXPECT_EQ(MessageOf<Exception>([&] { picture.LoadFromFile(path, 24); }), c.Message) << c.Name;
        // Only the cases that read have a bitmap to check; both come from the 17 by 13 picture.
        if (c.Message == "(no error)") {
            EXPECT_EQ(picture.Graphic()->AsBitmap()->Width(), 17) << c.Name;
        }
    }
}

// Bytes that show any row or byte out of place.
std::vector<uint8_t> Counting(size_t count)
{
    // The i / 251 term shifts the pattern by one every 251 bytes, so it does not repeat every 256.
    // Bytes 0 and 256 are 0 and 1 (1793 mod 256), so a row read one row off shows.
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(i * 7 + i / 251);
    return bytes;
}

// Run-length data of rows of runs 1 to 7 pixels long, each row ended, then the end mark.
std::vector<uint8_t> RleData(int width, int height)
{
    std::vector<uint8_t> data;
    for (int y = 0; y < height; ++y) {
        // Run lengths cycle from 1 to 7 with x + y and are clipped to the pixels left, so they are
        // never zero. Row 0 has runs of 1, 2, 4 and 1 starting at x = 0, 1, 3 and 7.
        for (int x = 0; x < width; x += 1 + (x + y) % 7)
            data.insert(data.end(), {uint8_t(std::min(width - x, 1 + (x + y) % 7)), uint8_t(x + 3 * y)});
        // 0, 0 ends a row; 0, 1 after the last row ends the picture.
        data.insert(data.end(), {0, 0});
    }
    data.insert(data.end(), {0, 1});
    return data;
}

// A bitmap read from its file, its rows read a piece at a time past the file's first 64 KiB, is
// the very bitmap its bytes give, with the same warning: rows of either order across pieces,
// data cut inside a row, headers longer than the first bytes, run-length data, an offset past
// the end, a long tail.
TEST_F(PictureFiles, BitmapsReadFromTheirFilesAsFromTheirBytes)
{
    // Rows of 700 * 3 = 2100 bytes need no padding; cutting the whole file to half its size plus
    // 1001 bytes ends the data part way into a row.
    std::vector<uint8_t> cut = InfoBmp(700, 600, 24, 0, {}, Counting(700 * 3 * 600));
    cut.resize(cut.size() / 2 + 1001);
    // The info header's size field is 70000, for a 300 by 200, 8-bit picture. Padding the header
    // to that length puts the end of the headers past the first 64 KiB of the file.
    std::vector<uint8_t> longHeader = LE().str("BM").u32(0).u32(0).u32(0).u32(70000).u32(300).u32(200).u16(1).u16(8).bytes;
    longHeader.resize(14 + 70000);
    // Then a 256-entry colour table and 300 * 200 pixel bytes, whose 300-byte rows need no
    // padding.
    longHeader = LE().raw(longHeader).raw(Table(256)).raw(Counting(300 * 200)).bytes;
    std::vector<uint8_t> offsetPastTheEnd = InfoBmp(500, 300, 32, 0, {}, Counting(500 * 4 * 300));
    // Byte 12 is the third byte of the pixel offset at 10, so the offset becomes at least
    // 0x7F0000, 8,323,072, far past the 600,000 pixel bytes.
    offsetPastTheEnd[12] = 0x7F;
    // Rows of 900 bytes take 270,000 bytes; the 4096 bytes beyond them are the tail.
    std::vector<uint8_t> tail = InfoBmp(300, 300, 24, 0, {}, Counting(900 * 300 + 4096));
    std::vector<uint8_t> rleCut = RleData(400, 300);
    rleCut.resize(rleCut.size() / 2 + 1);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int screenBits = 24;
    } cases[] = {
        {"bottom-up over several pieces", InfoBmp(1001, 700, 24, 0, {}, Counting(3004 * 700))},
        {"top-down with a palette", InfoBmp(4001, -300, 8, 0, Table(256), Counting(4004 * 300))},
        {"cut inside a row", cut},
        {"headers longer than the head", longHeader},
        {"run-length at 24 bits", InfoBmp(400, 300, 8, 1, Table(256), RleData(400, 300))},
        {"run-length at 8 bits", InfoBmp(400, 300, 8, 1, Table(256), RleData(400, 300)), 8},
        {"run-length cut short", InfoBmp(400, 300, 8, 1, Table(256), rleCut)},
        {"offset past the end", offsetPastTheEnd},
        {"a long tail", tail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string warning;
        // ReadBmp over the same bytes gives the reference bitmap and warning that the file read
        // must match exactly.
        const TBitmap expected = ReadBmp(c.bytes, c.screenBits, &warning);
        TPicture picture;
        picture.LoadFromFile(Write("p.bmp", c.bytes), c.screenBits);
        const TBitmap& read = picture.Bitmap();
        ASSERT_EQ(read.Width(), expected.Width());
        ASSERT_EQ(read.Height(), expected.Height());
        ASSERT_EQ(read.BitsPerPixel(), expected.BitsPerPixel());
        EXPECT_EQ(read.Palette(), expected.Palette());
        EXPECT_EQ(read.Header(), expected.Header());
        for (int y = 0; y < read.Height(); ++y)
            ASSERT_TRUE(std::equal(read.ScanLine(y), read.ScanLine(y) + read.RowSize(), expected.ScanLine(y))) << y;
        EXPECT_EQ(picture.Warning(), warning);
    }
}

// Bitmap() on a picture holding nothing gives an empty bitmap. On a picture holding an icon, it
// replaces the icon with a new empty bitmap, which then becomes the picture's graphic.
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
    // Assign from a JPEG gives a bitmap that shares its pixels with the JPEG's decoded bitmap
    // until one of them is written.
    const TBitmap& decoded = *source.Graphic()->AsBitmap();
    EXPECT_EQ(preview.Bitmap().Width(), 17);
    EXPECT_TRUE(preview.Bitmap().SharesPixelsWith(decoded));
    // Writing through the preview's non-const bitmap leaves the decoded byte as it was, so the
    // write must not reach the shared pixels.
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
        // An empty Message stands for the decoder's own failure, JERR_INPUT_EMPTY for a zero-byte
        // file.
        const std::string expected = *c.Message ? c.Message : "JPEG error #" + std::to_string(JERR_INPUT_EMPTY);
        // Two attempts show that a refused assignment fails again in the same way rather than
        // succeeding or changing its message the second time.
        for (int attempt = 0; attempt < 2; ++attempt)
            EXPECT_EQ(MessageOf<Exception>([&] { preview.Assign(source); }), expected) << c.Name;
        // A refused assignment leaves the preview holding the 17-pixel-wide copy made first.
        EXPECT_EQ(preview.Bitmap().Width(), 17) << "preview changed by " << c.Name;
    }

    // The temporary holds no graphic, so the assignment empties the preview's bitmap rather than
    // failing.
    preview.Assign(TPicture());  // a source holding nothing gives an empty bitmap
    EXPECT_TRUE(preview.Bitmap().Empty());
}

}  // namespace
