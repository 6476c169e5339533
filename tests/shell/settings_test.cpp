// The settings kept between runs: read at the end of creation, repaired value by value when
// unreadable, written back at close; a store that refuses writes.
#include "MainWindowTest.h"
#include "RegistryText.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

// Values show as their type and data bytes in failure messages.
void PrintTo(const RegValue& value, std::ostream* out)
{
    *out << "type " << value.type << " data";
    for (const uint8_t byte : value.data) *out << ' ' << std::hex << int(byte) << std::dec;
}

namespace {

const std::string kHeader = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Korvel\\Tintara]\n";

// A store file holding the key with these value lines.
std::string StoreWith(const std::vector<std::string>& lines)
{
    std::string text = kHeader;
    for (const std::string& line : lines) text += line + "\n";
    return text + "\n";
}

// All seven values, readable: place (60, 50), size 800 x 600, tint (-22, 16), folder /pictures/.
std::vector<std::string> GoodLines()
{
    return {"\"Top\"=dword:00000032",  "\"Left\"=dword:0000003c", "\"Height\"=dword:00000258",
            "\"Width\"=dword:00000320", "\"Cb\"=dword:0000006a",   "\"Cr\"=dword:00000090",
            "\"Dir\"=\"/pictures/\""};
}

// The good lines with the one of `name` replaced (or removed when `line` is empty).
std::vector<std::string> GoodLinesWith(const std::string& name, const std::string& line)
{
    std::vector<std::string> lines;
    for (const std::string& good : GoodLines()) {
        if (!good.starts_with("\"" + name + "\"="))
            lines.push_back(good);
        else if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

RegValue Dword(int value)
{
    const auto u = static_cast<uint32_t>(value);
    return {REG_DWORD, {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)}};
}

RegValue Text(const std::string& text) { return {REG_SZ, std::vector<uint8_t>(text.begin(), text.end())}; }

// What the window should show of the settings.
struct Shown {
    int left, top, width, height, cb, cr;
    const char* initialDir;
};

class SettingsTest : public MainWindowTest {
protected:
    // Ends this run and starts the program again on an empty settings folder that `prepare`
    // may fill.
    void Restart(const std::function<void()>& prepare)
    {
        Application->DestroyForms();
        FormMain = nullptr;
        FormAbout = nullptr;
        messages.clear();
        fs::remove_all(TempDir() / "config");
        fs::create_directories(TempDir() / "config");
        prepare();
        Application->CreateForm(FormMain);
        Application->CreateForm(FormAbout);
    }
    // Starts again on the given store file.
    void Restart(const std::string& store)
    {
        Restart([&] { WriteStore(store); });
    }

    void WriteStore(const std::string& text) const
    {
        fs::create_directories(SettingsFile().parent_path());
        std::ofstream(SettingsFile(), std::ios::binary) << text;
    }

    static std::string Load(const fs::path& path)
    {
        std::ostringstream out;
        out << std::ifstream(path, std::ios::binary).rdbuf();
        return out.str();
    }

    // The values in force in a store text, by name.
    static std::map<std::string, RegValue> ValuesOf(const std::string& text)
    {
        std::map<std::string, RegValue> values;
        const auto doc = ParseRegistryText(text);
        EXPECT_TRUE(doc.has_value()) << "the store file does not parse";
        if (!doc) return values;
        for (const char* name : {"Top", "Left", "Height", "Width", "Cb", "Cr", "Dir"})
            if (const RegValue* v = FindValue(*doc, "HKEY_CURRENT_USER\\Software\\Korvel\\Tintara", name))
                values[name] = *v;
        return values;
    }
    std::map<std::string, RegValue> Stored() const { return ValuesOf(Load(SettingsFile())); }

    void ExpectShown(const Shown& expected)
    {
        TFormMain& f = Form();
        EXPECT_EQ(f.Left(), expected.left);
        EXPECT_EQ(f.Top(), expected.top);
        EXPECT_EQ(f.Width(), expected.width);
        EXPECT_EQ(f.Height(), expected.height);
        EXPECT_EQ(f.Cb(), expected.cb);
        EXPECT_EQ(f.Cr(), expected.cr);
        EXPECT_EQ(f.OpenPictureDialog->InitialDir, expected.initialDir);
    }

    // The tint controls show (cb, cr) and the window is painted in its colour.
    void ExpectTintControls(int cb, int cr)
    {
        TFormMain& f = Form();
        EXPECT_EQ(f.EditCb->Text(), std::to_string(cb));
        EXPECT_EQ(f.EditCr->Text(), std::to_string(cr));
        EXPECT_EQ(f.ScrollBarCb->Position(), cb);
        EXPECT_EQ(f.ScrollBarCr->Position(), -cr);
        EXPECT_EQ(f.Color(), TintColour(cb, cr));
    }
};

TEST_F(SettingsTest, FirstStartWritesTheLayoutAndShowsTheClampedTint)
{
    // The fixture started the program on an empty settings folder.
    ExpectShown({204, 375, 600, 406, -128, -127, ""});
    ExpectTintControls(-128, -127);
    EXPECT_EQ(Form().Color(), RGB(13, 255, 0));
    EXPECT_EQ(Stored(), (std::map<std::string, RegValue>{{"Top", Dword(375)},
                                                         {"Left", Dword(204)},
                                                         {"Height", Dword(406)},
                                                         {"Width", Dword(600)},
                                                         {"Cb", Dword(0)},
                                                         {"Cr", Dword(0)}}));

    Form().Close();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Load(SettingsFile()), kHeader +
                                        "\"Top\"=dword:00000177\n"
                                        "\"Left\"=dword:000000cc\n"
                                        "\"Height\"=dword:00000196\n"
                                        "\"Width\"=dword:00000258\n"
                                        "\"Cb\"=dword:00000000\n"
                                        "\"Cr\"=dword:00000001\n"
                                        "\"Dir\"=\"\"\n\n");
}

TEST_F(SettingsTest, StoredValuesPlaceSizeAndTintTheWindowWithoutWriting)
{
    const std::string store = StoreWith(GoodLines());
    Restart(store);
    ExpectShown({60, 50, 800, 600, -22, 16, "/pictures/"});
    ExpectTintControls(-22, 16);
    // The size was applied through the resize layout.
    EXPECT_EQ(Form().ImageGrade->Height(), 496);
    EXPECT_EQ(Form().PanelPicture->Height(), 483);
    EXPECT_EQ(Form().PictureAreaWidth(), 382);
    EXPECT_EQ(Load(SettingsFile()), store);
    EXPECT_TRUE(messages.empty());
}

// One unreadable or unusual value: the others are used; an unreadable one is replaced by what
// the window goes on with and written back at once, typed as it should be.
TEST_F(SettingsTest, EachValueIsRepairedByItself)
{
    struct Case {
        const char* what;
        std::string name, line;
        Shown shown;
        std::optional<RegValue> stored;  // the value in the store after the start
    };
    const Case cases[] = {
        {"Height deleted", "Height", "", {60, 50, 800, 406, -22, 16, "/pictures/"}, Dword(406)},
        {"Top as text", "Top", "\"Top\"=\"50\"", {60, 375, 800, 600, -22, 16, "/pictures/"}, Dword(375)},
        {"Left as 5 bytes", "Left", "\"Left\"=hex(4):3c,00,00,00,00", {204, 50, 800, 600, -22, 16, "/pictures/"},
         Dword(204)},
        {"Width as binary", "Width", "\"Width\"=hex:20,03,00,00", {60, 50, 600, 600, -22, 16, "/pictures/"},
         Dword(600)},
        {"Cb deleted", "Cb", "", {60, 50, 800, 600, -128, 16, "/pictures/"}, Dword(0)},
        {"Cr as text", "Cr", "\"Cr\"=\"144\"", {60, 50, 800, 600, -22, -127, "/pictures/"}, Dword(0)},
        {"Dir as number", "Dir", "\"Dir\"=dword:00000001", {60, 50, 800, 600, -22, 16, ""}, Text("")},
        {"Dir deleted", "Dir", "", {60, 50, 800, 600, -22, 16, ""}, std::nullopt},
        {"Dir expandable", "Dir", "\"Dir\"=hex(2):2f,25,48,4f,4d,45,25,2f,00",
         {60, 50, 800, 600, -22, 16, "/%HOME%/"},
         RegValue{REG_EXPAND_SZ, {0x2f, 0x25, 0x48, 0x4f, 0x4d, 0x45, 0x25, 0x2f, 0}}},
        // Readable values are taken as they are: a place off every screen, a size under the
        // window's minimum, a tint beyond the bars (which pull it in).
        {"Top negative", "Top", "\"Top\"=dword:fffffff6", {60, -10, 800, 600, -22, 16, "/pictures/"},
         Dword(-10)},
        {"Left as 2 bytes", "Left", "\"Left\"=hex(4):46,00", {70, 50, 800, 600, -22, 16, "/pictures/"},
         RegValue{REG_DWORD, {0x46, 0}}},
        {"Width too small", "Width", "\"Width\"=dword:00000064", {60, 50, 600, 600, -22, 16, "/pictures/"},
         Dword(100)},
        {"Cb 300", "Cb", "\"Cb\"=dword:0000012c", {60, 50, 800, 600, 127, 16, "/pictures/"}, Dword(300)},
        {"Cb -1", "Cb", "\"Cb\"=dword:ffffffff", {60, 50, 800, 600, -128, 16, "/pictures/"}, Dword(-1)},
        {"Cr 300", "Cr", "\"Cr\"=dword:0000012c", {60, 50, 800, 600, -22, 128, "/pictures/"}, Dword(300)},
        {"Cr -1", "Cr", "\"Cr\"=dword:ffffffff", {60, 50, 800, 600, -22, -127, "/pictures/"}, Dword(-1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart(StoreWith(GoodLinesWith(c.name, c.line)));
        ExpectShown(c.shown);
        ExpectTintControls(c.shown.cb, c.shown.cr);
        std::map<std::string, RegValue> expected = ValuesOf(StoreWith(GoodLines()));
        expected.erase(c.name);
        if (c.stored) expected[c.name] = *c.stored;
        EXPECT_EQ(Stored(), expected);
        EXPECT_TRUE(messages.empty());
    }
}

// A stored size beyond every screen gives the largest window the desktop allows: the virtual
// screen with the frame around it.
TEST_F(SettingsTest, AbsurdSizeIsHeldToTheLargestWindow)
{
    std::vector<std::string> lines = GoodLinesWith("Height", "\"Height\"=dword:7fffffff");
    std::replace(lines.begin(), lines.end(), std::string("\"Width\"=dword:00000320"),
                 std::string("\"Width\"=dword:7fffffff"));
    Restart(StoreWith(lines));
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    TFormMain& f = Form();
    EXPECT_EQ(f.Width(), desktop.width() + TForm::kFrameWidth);
    EXPECT_EQ(f.Height(), desktop.height() + TForm::kFrameHeight);
    EXPECT_EQ(f.PictureAreaWidth(), f.Width() - 418);
    EXPECT_EQ(Stored().at("Width"), Dword(0x7fffffff));
    EXPECT_TRUE(messages.empty());
}

TEST_F(SettingsTest, CloseStoresWhatTheWindowShows)
{
    Restart(StoreWith(GoodLines()));
    TFormMain& f = Form();
    f.Show();
    f.SetBounds(30, 40, 700, 500);
    Probe().SetTint(5, 16);
    Probe().UpdateTint();
    f.OpenPictureDialog->FileName = "/home/u/Pictures/cat.jpg";
    f.Close();
    EXPECT_FALSE(f.Showing());
    EXPECT_EQ(Stored(), (std::map<std::string, RegValue>{{"Top", Dword(40)},
                                                         {"Left", Dword(30)},
                                                         {"Height", Dword(500)},
                                                         {"Width", Dword(700)},
                                                         {"Cb", Dword(133)},
                                                         {"Cr", Dword(144)},
                                                         {"Dir", Text("/home/u/Pictures/")}}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(SettingsTest, CloseStoresTheFolderOfTheCurrentFileAndAnyTint)
{
    const struct {
        const char* fileName;
        const char* dir;
        int cb, cr;
    } cases[] = {
        {"", "", 0, 0},
        {"/a.jpg", "/", -128, 128},
        {"cat.jpg", "", 200, -300},  // a tint the bars never saw is stored as it is
        {"/tmp/x y/写真.JPG", "/tmp/x y/", 127, -127},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        Form().OpenPictureDialog->FileName = c.fileName;
        Probe().SetTint(c.cb, c.cr);
        Form().Close();
        const auto stored = Stored();
        EXPECT_EQ(stored.at("Dir"), Text(c.dir));
        EXPECT_EQ(stored.at("Cb"), Dword(c.cb + 128));
        EXPECT_EQ(stored.at("Cr"), Dword(c.cr + 128));
    }
}

// Whatever the window's state, its rectangle as the window object keeps it is stored: the
// maximised one, or the restored one while minimised.
TEST_F(SettingsTest, CloseStoresTheRectangleOfAMaximisedOrMinimisedWindow)
{
    Restart(StoreWith(GoodLines()));
    const auto rectangle = [](TFormMain& f) {
        return std::map<std::string, RegValue>{
            {"Top", Dword(f.Top())}, {"Left", Dword(f.Left())}, {"Height", Dword(f.Height())}, {"Width", Dword(f.Width())}};
    };
    TFormMain& f = Form();
    f.Show();
    f.ClientWidget()->showMaximized();
    QCoreApplication::processEvents();
    ASSERT_NE(f.Width(), 800) << "the platform did not maximise the window";
    const auto maximised = rectangle(f);
    f.Close();
    for (const auto& [name, value] : maximised) EXPECT_EQ(Stored().at(name), value) << name;

    // The restored rectangle is the one the window was shown with: the stored size, at the place
    // where the stored rectangle lies whole on the screen.
    Restart(StoreWith(GoodLines()));
    Form().Show();
    const auto restored = rectangle(Form());
    EXPECT_EQ(restored.at("Height"), Dword(600));
    EXPECT_EQ(restored.at("Width"), Dword(800));
    Form().ClientWidget()->showMinimized();
    QCoreApplication::processEvents();
    Form().Close();
    for (const auto& [name, value] : restored) EXPECT_EQ(Stored().at(name), value) << name;
}

// A file that is no store file holds no readable value: the start goes as a first start and the
// file is kept beside the new one.
TEST_F(SettingsTest, GarbageFileStartsAsAFirstRunAndIsKept)
{
    const std::string garbage = "\x89PNG\r\n\x1a\n[unterminated\n\"Top\"=dword:zz\n";
    Restart(garbage);
    ExpectShown({204, 375, 600, 406, -128, -127, ""});
    ExpectTintControls(-128, -127);
    EXPECT_EQ(Load(SettingsFile().string() + ".broken"), garbage);
    const auto stored = Stored();
    EXPECT_EQ(stored.at("Top"), Dword(375));
    EXPECT_EQ(stored.at("Cr"), Dword(0));
    EXPECT_TRUE(messages.empty());
}

// A store that refuses every write: the start stops at the first write-back ("Top"), leaving
// the stored layout's place and size and the tint controls as loaded; the window still opens.
// The first close fails and keeps the window open; the second lets the user leave.
TEST_F(SettingsTest, StoreThatRefusesEveryWrite)
{
    Restart([&] { std::ofstream(TempDir() / "config" / "Korvel") << "a file where the folder belongs"; });
    ASSERT_EQ(messages, std::vector<std::string>{"'Top' の設定に失敗しました."});
    ExpectShown({204, 375, 600, 406, 0, 0, ""});
    // The controls as loaded; the resize layout painted the window in the colour of (0, 0).
    ExpectTintControls(0, 0);
    TFormMain& f = Form();

    f.Show();
    f.Close();
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages.back(), "'Top' の設定に失敗しました.");
    EXPECT_TRUE(f.Showing());
    f.Close();
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_FALSE(f.Showing());
}

// A read-only store with every value: read as usual; the close is refused once.
TEST_F(SettingsTest, ReadOnlyStoreIsReadButRefusesTheClose)
{
    const std::string store = StoreWith(GoodLines());
    Restart([&] {
        WriteStore(store);
        fs::permissions(SettingsFile(), fs::perms::owner_read);
    });
    EXPECT_TRUE(messages.empty());
    ExpectShown({60, 50, 800, 600, -22, 16, "/pictures/"});
    TFormMain& f = Form();
    f.Show();
    f.Close();
    EXPECT_EQ(messages, std::vector<std::string>{"'Top' の設定に失敗しました."});
    EXPECT_TRUE(f.Showing());
    f.Close();
    EXPECT_FALSE(f.Showing());
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(Load(SettingsFile()), store);
}

// Two programs share the store without locking: each reads at its start and writes all seven
// values at its close, so the one that closes last decides.
TEST_F(SettingsTest, TheLastCloseDecides)
{
    for (const bool firstClosesLast : {false, true}) {
        SCOPED_TRACE(firstClosesLast ? "first window closes last" : "second window closes last");
        Restart(StoreWith(GoodLines()));
        TFormMain& first = Form();
        TFormMain* second = nullptr;
        Application->CreateForm(second);
        first.SetBounds(30, 40, 700, 500);
        Probe().SetTint(5, 16);
        first.OpenPictureDialog->FileName = "/first/a.jpg";
        second->SetBounds(10, 20, 650, 450);
        if (firstClosesLast) {
            second->Close();
            first.Close();
        } else {
            first.Close();
            second->Close();
        }
        const auto stored = Stored();
        const std::map<std::string, RegValue> expected =
            firstClosesLast ? std::map<std::string, RegValue>{{"Top", Dword(40)},
                                                              {"Left", Dword(30)},
                                                              {"Height", Dword(500)},
                                                              {"Width", Dword(700)},
                                                              {"Cb", Dword(133)},
                                                              {"Cr", Dword(144)},
                                                              {"Dir", Text("/first/")}}
                            : std::map<std::string, RegValue>{{"Top", Dword(20)},
                                                              {"Left", Dword(10)},
                                                              {"Height", Dword(450)},
                                                              {"Width", Dword(650)},
                                                              {"Cb", Dword(106)},
                                                              {"Cr", Dword(144)},
                                                              {"Dir", Text("")}};
        EXPECT_EQ(stored, expected);
    }
}

}  // namespace
