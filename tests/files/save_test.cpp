// The save button on the real main window: the file on disk byte for byte, whatever its name,
// for pictures as opened and as converted; an empty preview; the replaced file's permissions;
// the messages when the file cannot be made or the disk fills up, with the old file intact.
#include "BmpReader.h"
#include "BmpWriter.h"
#include "save_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A bitmap file with the 40-byte header whose fields are given one by one.
std::vector<uint8_t> Expected(int32_t width, int32_t height, uint16_t bits, int32_t resolution, uint32_t used,
                              const std::vector<uint8_t>& table, const std::vector<uint8_t>& pixels)
{
    const uint32_t offset = uint32_t(54 + table.size());
    LE f;
    f.str("BM").u32(uint32_t(offset + pixels.size())).u16(0).u16(0).u32(offset);
    f.u32(40).u32(uint32_t(width)).u32(uint32_t(height)).u16(1).u16(bits).u32(0);
    f.u32(uint32_t(pixels.size())).u32(uint32_t(resolution)).u32(uint32_t(resolution)).u32(used).u32(0);
    return f.raw(table).raw(pixels).bytes;
}

// 8 bits, 16 entries (blue i, green 2i, red 3i), pixel (x, y) holding index (x + y) % 16.
std::vector<uint8_t> Palette8Pixels(int width, int height)
{
    const int rowSize = (width + 3) / 4 * 4;
    std::vector<uint8_t> data;
    for (int i = 0; i < height; ++i)
        for (int x = 0; x < rowSize; ++x) data.push_back(x < width ? uint8_t((x + height - 1 - i) % 16) : 0);
    return data;
}

Bgr Palette8Colour(int x, int y)
{
    const int index = (x + y) % 16;
    return {uint8_t(index), uint8_t(2 * index), uint8_t(3 * index)};
}

class SaveTest : public PictureWindowTest {
protected:
    std::string Path(const std::string& name) { return (TempDir() / name).string(); }
};

TEST_F(SaveTest, APictureSavedAsOpenedIsTheSameFileWhateverTheName)
{
    const std::vector<uint8_t> palette = InfoBmp(13, 5, 8, 0, Table(16), Palette8Pixels(13, 5), 16);
    const std::vector<uint8_t> colour = InfoBmp(6, -3, 24, 0, {}, StoredRows24(6, 3, true, 0, Noise));
    const std::vector<uint8_t> core = CoreBmp(3, 2, 1, Table(2, 3), {0x40, 0, 0, 0, 0xA0, 0, 0, 0});
    const struct {
        std::vector<uint8_t> file;
        std::string savedAs;
    } cases[] = {
        {palette, "copy.ico"}, {palette, "copy.emf"}, {colour, "copy.wmf"}, {colour, "no extension"}, {core, "core.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.savedAs);
        Open("opened.bmp", c.file);
        Save(Path(c.savedAs));
        EXPECT_EQ(ReadFile(Path(c.savedAs)), c.file);
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(fs::exists(Path("no extension.bmp")));
}

TEST_F(SaveTest, TheDialogOffersFiveEntriesAndTakesTheNameAsTypedWithoutAQuestion)
{
    TSavePictureDialog& dialog = *Form().SavePictureDialog;
    EXPECT_EQ(dialog.Filter, "すべてのﾌｧｲﾙ (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)|*.bmp"
                             "|ｱｲｺﾝ (*.ico)|*.ico|ｴﾝﾊﾝｽ ﾒﾀﾌｧｲﾙ (*.emf)|*.emf|ﾒﾀﾌｧｲﾙ (*.wmf)|*.wmf");
    EXPECT_EQ(dialog.FilterIndex, 1);
    EXPECT_EQ(dialog.FileName, "");
    const std::vector<uint8_t> file = InfoBmp(6, 3, 24, 0, {}, StoredRows24(6, 3, false, 0, Noise));
    Open("opened.bmp", file);
    const std::string target = Path("typed");
    WriteFile(target, {'o', 'l', 'd'});
    Application->SetDesktop(nullptr);  // Qt's own dialog from here on
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* qt = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(qt, nullptr);
        shown = true;
        EXPECT_EQ(qt->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(qt->defaultSuffix(), "");
        if (!qt->testOption(QFileDialog::DontConfirmOverwrite)) {
            ADD_FAILURE() << "the dialog would ask before replacing a file";
            return qt->reject();  // its question would wait for an answer nobody gives
        }
        auto* entries = qt->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(entries, nullptr);
        QStringList texts;
        for (int i = 0; i < entries->count(); ++i) texts << entries->itemText(i);
        EXPECT_EQ(texts, (QStringList{"すべてのﾌｧｲﾙ (*.bmp;*.ico;*.emf;*.wmf)", "ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)", "ｱｲｺﾝ (*.ico)",
                                      "ｴﾝﾊﾝｽ ﾒﾀﾌｧｲﾙ (*.emf)", "ﾒﾀﾌｧｲﾙ (*.wmf)"}));
        entries->setCurrentIndex(2);
        emit entries->activated(2);
        qt->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(target));
        QMetaObject::invokeMethod(qt, "accept");
        if (qt->isVisible()) qt->reject();  // a question or a refusal would have kept it open
    });
    Form().SpeedButtonSave->Click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(ReadFile(target), file);
    EXPECT_EQ(dialog.FileName, target);
    EXPECT_EQ(dialog.FilterIndex, 3);
    EXPECT_EQ(Names(TempDir()), (std::vector<std::string>{"config", "opened.bmp", "typed"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(SaveTest, AConvertedPictureIs24BitWithTheSourcePaletteOrTheHeaderItWasReadWith)
{
    // From 8 bits: a fresh header (no resolution) and the palette as the colour table.
    Open("palette.bmp", InfoBmp(13, 5, 8, 0, Table(16), Palette8Pixels(13, 5), 16));
    Convert(-22, 16);
    Save(Path("from8.bmp"));
    const auto monotone = [](const PixelFn& source) {
        return [source](int x, int y) { return Monotone(source(x, y), -22, 16); };
    };
    EXPECT_EQ(ReadFile(Path("from8.bmp")),
              Expected(13, 5, 24, 0, 16, Table(16), StoredRows24(13, 5, false, 0, monotone(Palette8Colour))));
    // From 24 bits: the header as read (2835 pixels a metre) and no table; rows of width 1 are
    // 3 pixel bytes and 1 zero byte (the file held 0xEE there), of width 4 exactly 12 bytes.
    for (int width : {1, 4}) {
        SCOPED_TRACE(width);
        Open("colour.bmp", InfoBmp(width, 3, 24, 0, {}, StoredRows24(width, 3, false, 0xEE, Noise)));
        Convert(-22, 16);
        Save(Path("from24.bmp"));
        const std::vector<uint8_t> saved = ReadFile(Path("from24.bmp"));
        EXPECT_EQ(saved, Expected(width, 3, 24, 2835, 0, {}, StoredRows24(width, 3, false, 0, monotone(Noise))));
        EXPECT_EQ(saved.size(), 54u + 3 * (width == 1 ? 4 : 12));
    }
    EXPECT_TRUE(messages.empty());
}

// Thousands of padded rows: more pieces than one gathering write takes.
TEST_F(SaveTest, ATallPictureIsWrittenWhole)
{
    const std::vector<uint8_t> file = InfoBmp(3, 3000, 24, 0, {}, StoredRows24(3, 3000, false, 0, Noise));
    Open("tall.bmp", file);
    Save(Path("saved.bmp"));
    EXPECT_EQ(ReadFile(Path("saved.bmp")), file);
}

TEST_F(SaveTest, AnExistingFileIsReplacedWithoutAQuestionAndKeepsItsPermissions)
{
    const std::string target = Path("existing.bmp");
    WriteFile(target, std::vector<uint8_t>(5000, 'x'));
    chmod(target.c_str(), 0640);
    const std::vector<uint8_t> file = InfoBmp(6, 3, 24, 0, {}, StoredRows24(6, 3, false, 0, Noise));
    Open("opened.bmp", file);
    dialogs.shown = 0;
    Save(target);
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(ReadFile(target), file);
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(TempDir()), (std::vector<std::string>{"config", "existing.bmp", "opened.bmp"}));
}

TEST_F(SaveTest, AnEmptyPreviewGivesAZeroByteFile)
{
    Open("picture.bmp", InfoBmp(6, 3, 24, 0, {}, StoredRows24(6, 3, false, 0, Noise)));
    Open("empty.bmp", {});  // read as an empty picture; the buttons stay enabled
    ASSERT_TRUE(Preview().Empty());
    const std::string target = Path("was full.bmp");
    WriteFile(target, std::vector<uint8_t>(100, 'x'));
    Save(target);
    Save(Path("new.bmp"));
    EXPECT_EQ(fs::file_size(target), 0u);
    EXPECT_EQ(fs::file_size(Path("new.bmp")), 0u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(SaveTest, CancellingWritesNothing)
{
    Open("picture.bmp", InfoBmp(6, 3, 24, 0, {}, StoredRows24(6, 3, false, 0, Noise)));
    const std::vector<std::string> before = Names(TempDir());
    Save("");
    EXPECT_EQ(dialogs.shown, 2);
    EXPECT_EQ(Names(TempDir()), before);
}

TEST_F(SaveTest, AFileThatCannotBeCreatedGivesTheCreateMessageAndTouchesNothing)
{
    Open("picture.bmp", InfoBmp(6, 3, 24, 0, {}, StoredRows24(6, 3, false, 0, Noise)));
    const std::string readOnly = Path("read-only.bmp"), notWritable = Path("not-writable.bmp");
    WriteFile(readOnly, {'o', 'l', 'd'});
    WriteFile(notWritable, {'o', 'l', 'd'});
    chmod(readOnly.c_str(), 0444);
    chmod(notWritable.c_str(), 0);
    fs::create_directory(TempDir() / "folder");
    const std::vector<std::string> before = Names(TempDir());
    const TBitmap preview = Preview();
    for (const std::string& name : {readOnly, notWritable, Path("no such folder/a.bmp"), Path("folder"),
                                    Path(std::string(300, 'n') + ".bmp")}) {
        SCOPED_TRACE(name);
        messages.clear();
        Save(name);
        EXPECT_EQ(messages, std::vector<std::string>{"ﾌｧｲﾙ " + name + " を作成できません."});
        EXPECT_EQ(Form().SavePictureDialog->FileName, name);
    }
    EXPECT_EQ(Names(TempDir()), before);
    EXPECT_EQ(ReadFile(readOnly), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(ReadFile(notWritable), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_TRUE(Preview().SharesPixelsWith(preview));
    EXPECT_TRUE(Form().SpeedButtonSave->Enabled());
}

// Every good file of the public BMP corpus that the reader takes, opened and saved through the
// buttons: the streamed file is the writer's file byte for byte and reads back to the same
// picture.
TEST_F(SaveTest, CorpusFilesSavedAsOpenedReadBackUnchanged)
{
    const fs::path good = fs::path(TINTARA_BMP_SUITE) / "g";
    ASSERT_TRUE(fs::is_directory(good)) << "the BMP corpus is missing: " << good;
    int saved = 0;
    for (const auto& entry : fs::directory_iterator(good)) {
        SCOPED_TRACE(entry.path().filename().string());
        messages.clear();
        dialogs.open = entry.path().string();
        Form().SpeedButtonOpen->Click();
        if (!messages.empty() || Preview().Empty()) continue;  // refused by the reader
        Save(Path("saved.bmp"));
        ASSERT_TRUE(messages.empty());
        const std::vector<uint8_t> bytes = ReadFile(Path("saved.bmp"));
        EXPECT_EQ(bytes, WriteBmp(Preview()));
        const TBitmap back = ReadBmp(bytes, 24);
        ASSERT_EQ(back.Width(), Preview().Width());
        ASSERT_EQ(back.Height(), Preview().Height());
        EXPECT_EQ(back.BitsPerPixel(), Preview().BitsPerPixel());
        EXPECT_EQ(back.Palette(), Preview().Palette());
        const size_t used = (size_t(back.Width()) * size_t(back.BitsPerPixel()) + 7) / 8;
        for (int y = 0; y < back.Height(); ++y)
            ASSERT_TRUE(std::equal(back.ScanLine(y), back.ScanLine(y) + used, Preview().ScanLine(y))) << "row " << y;
        ++saved;
    }
    EXPECT_GT(saved, 20);
}

// A folder on a 64 KiB tmpfs, mounted for the test when it runs as the superuser.
class FullDiskTest : public SaveTest {
protected:
    void TearDown() override
    {
        if (mounted_) umount(Small().c_str());
        SaveTest::TearDown();
    }
    fs::path Small() { return TempDir() / "small"; }
    bool Mount()
    {
        fs::create_directory(Small());
        mounted_ = geteuid() == 0 && mount("tmpfs", Small().c_str(), "tmpfs", 0, "size=64k") == 0;
        return mounted_;
    }

private:
    bool mounted_ = false;
};

TEST_F(FullDiskTest, AWriteThatFailsPartWayKeepsTheOldFileAndLeavesNoTemporary)
{
    if (!Mount()) GTEST_SKIP() << "needs the superuser to mount a small tmpfs";
    const std::string target = (Small() / "out.bmp").string();
    const std::vector<uint8_t> small = InfoBmp(6, 3, 24, 0, {}, StoredRows24(6, 3, false, 0, Noise));
    Open("small.bmp", small);
    Save(target);
    ASSERT_EQ(ReadFile(target), small);
    Open("large.bmp", InfoBmp(200, 200, 24, 0, {}, StoredRows24(200, 200, false, 0, Noise)));  // 120 KB
    Convert(-22, 16);
    const TBitmap preview = Preview();
    Save(target);
    EXPECT_EQ(messages, std::vector<std::string>{"ｽﾄﾘｰﾑへの書き込みｴﾗｰ."});
    EXPECT_EQ(ReadFile(target), small);
    EXPECT_EQ(Names(Small()), std::vector<std::string>{"out.bmp"});
    EXPECT_TRUE(Preview().SharesPixelsWith(preview));
    EXPECT_EQ(Form().SavePictureDialog->FileName, target);
}

}  // namespace
