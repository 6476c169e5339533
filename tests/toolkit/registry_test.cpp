/*
 * Tests TRegistry, which keeps keys and values in a REGEDIT4-style text file in a Korvel folder
 * under the configuration home. The fixture points XDG_CONFIG_HOME at a fresh temporary folder, so
 * each test starts with no store and restores the variable afterwards. The tests open a key with
 * or without creating it, write integers and strings, and read them back through the same or a new
 * accessor. They compare the file byte for byte to show that lines the code does not change
 * survive, that failed writes leave the old file, and that no temporary file is left. They also
 * cover unparsable, unreachable and read-only stores and two accessors sharing one file.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "Exception.h"
#include "Registry.h"

namespace fs = std::filesystem;

namespace {

// Written without a leading backslash; the round-trip test opens the same key with one and in
// another case.
const char* const kKey = "Software\\Korvel\\Tintara";
// The section header the store writes for kKey under HKEY_CURRENT_USER, newline included.
const std::string kSection = "[HKEY_CURRENT_USER\\Software\\Korvel\\Tintara]\n";

// Points the store at a fresh folder for each test.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so the buffer must be a writable array, not a
        // literal.
        char dir[] = "/tmp/tintara-registry-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root_ = dir;
        // The old value is saved so that TearDown can restore it or, if there was none, unset the
        // variable, leaving other tests as they were.
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            oldXdg_ = old;
        setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    }
    void TearDown() override
    {
        if (oldXdg_)
            setenv("XDG_CONFIG_HOME", oldXdg_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(root_);
    }

    // These paths mirror what FileName gives under root_, checked in StoreLivesInTheConfigFolder.
    fs::path Folder() const { return root_ / "Korvel"; }
    fs::path File() const { return Folder() / "Tintara.reg"; }

    // Writes raw text as the store, bypassing TRegistry, so tests can start from any content.
    void Store(const std::string& text) const
    {
        fs::create_directories(Folder());
        std::ofstream(File(), std::ios::binary) << text;
    }
    static std::string Load(const fs::path& path)
    {
        std::ostringstream out;
        out << std::ifstream(path, std::ios::binary).rdbuf();
        return out.str();
    }
    // Every name in the store folder; tests compare it with the expected set to show that no
    // temporary file or backup is left behind.
    std::set<std::string> Entries() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Folder()))
            names.insert(entry.path().filename().string());
        return names;
    }

    fs::path root_;
    std::optional<std::string> oldXdg_;
};

// Returns the exception's message, or "(no failure)" when the write succeeds, so a missing failure
// shows in the comparison.
std::string WriteFailure(TRegistry& reg, const std::string& name)
{
    try {
        reg.WriteInteger(name, 1);
    } catch (const ERegistryException& e) {
        return e.Message();
    }
    return "(no failure)";
}

TEST_F(RegistryTest, StoreLivesInTheConfigFolder)
{
    EXPECT_EQ(TRegistry::FileName(), root_.string() + "/Korvel/Tintara.reg");
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        GTEST_SKIP() << "HOME is not set";
    // An empty or relative XDG_CONFIG_HOME is ignored in favour of HOME/.config, and so is an
    // unset one.
    for (const char* xdg : {"", "relative/dir"}) {
        setenv("XDG_CONFIG_HOME", xdg, 1);
        EXPECT_EQ(TRegistry::FileName(), std::string(home) + "/.config/Korvel/Tintara.reg") << xdg;
    }
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(TRegistry::FileName(), std::string(home) + "/.config/Korvel/Tintara.reg");
}

TEST_F(RegistryTest, FirstRunCreatesTheKeyAndWritesRegeditText)
{
    TRegistry reg;
    // Opening without create fails on a missing store and must not create the file.
    EXPECT_FALSE(reg.OpenKey(kKey, false));
    EXPECT_FALSE(fs::exists(File()));
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    EXPECT_EQ(Load(File()), "REGEDIT4\n\n" + kSection + "\n");
    // 375 is 0x177, written as 00000177; -128 is written as its 32-bit two's complement, ffffff80.
    reg.WriteInteger("Top", 375);
    reg.WriteInteger("Cb", -128);
    reg.WriteString("Dir", "/home/user/Pictures/");
    EXPECT_EQ(Load(File()), "REGEDIT4\n\n" + kSection +
                                "\"Top\"=dword:00000177\n"
                                "\"Cb\"=dword:ffffff80\n"
                                "\"Dir\"=\"/home/user/Pictures/\"\n\n");
    // The file is rewritten after each value, yet only the store is left in the folder.
    EXPECT_EQ(Entries(), std::set<std::string>{"Tintara.reg"});  // no temporary file left
}

TEST_F(RegistryTest, ValuesRoundTripThroughANewAccessor)
{
    // Quotes, backslashes and non-ASCII text must all survive escaping in the file and come back
    // unchanged.
    const std::string dir = "/home/u/\"写真\"\\ back\\slash/";
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteInteger("Top", -20);
        reg.WriteInteger("Max", INT32_MAX);
        reg.WriteInteger("Min", INT32_MIN);
        reg.WriteString("Dir", dir);
        reg.WriteString("Empty", "");
        reg.WriteInteger("Top", 42);  // overwrites in place
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\korvel\\TINTARA", false));  // case does not matter
    EXPECT_EQ(reg.ReadInteger("Top"), 42);
    EXPECT_EQ(reg.ReadInteger("top"), 42);
    EXPECT_EQ(reg.ReadInteger("Max"), INT32_MAX);
    EXPECT_EQ(reg.ReadInteger("Min"), INT32_MIN);
    EXPECT_EQ(reg.ReadString("Dir"), dir);
    EXPECT_EQ(reg.ReadString("Empty"), "");
    EXPECT_EQ(Load(File()).find("\"Top\""), Load(File()).rfind("\"Top\""));
}

struct ReadCase {
    const char* name;
    std::optional<int> integer;      // nullopt: ReadInteger fails
    std::optional<std::string> text; // nullopt: ReadString fails
};

TEST_F(RegistryTest, ReadsCheckTheType)
{
    Store("REGEDIT4\n\n" + kSection +
          "\"Dword\"=dword:00000177\n"
          "\"Text\"=\"12\"\n"
          "\"EmptyText\"=\"\"\n"
          "\"Expand\"=hex(2):25,48,4f,4d,45,25,00,78\n"
          "\"SzHex\"=hex(1):61,62,00,63\n"
          "\"Short\"=hex(4):01,02\n"
          "\"EmptyDword\"=hex(4):\n"
          "\"Long\"=hex(4):01,02,03,04,05\n"
          "\"HexDword\"=hex(4):01,02,00,00\n"
          "\"Binary\"=hex:01,02,03,04\n"
          "\"EmptyBinary\"=hex:\n"
          "\"Big\"=hex(5):00,00,01,00\n");
    // A dword reads only as an integer and a string only as a string. hex(4) with up to 4 bytes
    // reads little-endian, with missing high bytes as zero, so 01,02 gives 0x201. Five bytes,
    // binary data and hex(5) fail as integers, and an empty value of either hex form reads as an
    // empty string. A missing name makes ReadInteger throw while ReadString gives "".
    const ReadCase cases[] = {
        {"Dword", 0x177, std::nullopt},
        {"Text", std::nullopt, "12"},
        {"EmptyText", std::nullopt, ""},
        {"Expand", std::nullopt, "%HOME%"},  // not expanded, cut at the zero byte
        {"SzHex", std::nullopt, "ab"},
        {"Short", 0x201, std::nullopt},  // the missing high bytes are zero
        {"EmptyDword", 0, ""},
        {"Long", std::nullopt, std::nullopt},
        {"HexDword", 0x201, std::nullopt},
        {"Binary", std::nullopt, std::nullopt},
        {"EmptyBinary", std::nullopt, ""},
        {"Big", std::nullopt, std::nullopt},
        {"Missing", std::nullopt, ""},
    };
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.integer)
            EXPECT_EQ(reg.ReadInteger(c.name), *c.integer);
        else
            EXPECT_THROW(reg.ReadInteger(c.name), ERegistryException);
        if (c.text)
            EXPECT_EQ(reg.ReadString(c.name), *c.text);
        else
            EXPECT_THROW(reg.ReadString(c.name), ERegistryException);
    }
}

TEST_F(RegistryTest, NoKeyOpenReadsFailAndWritesAreRefused)
{
    // The store holds the key, so every failure before OpenKey comes from no key being open.
    Store("REGEDIT4\n\n" + kSection + "\"Top\"=dword:00000001\n");
    TRegistry reg;
    EXPECT_THROW(reg.ReadInteger("Top"), ERegistryException);
    EXPECT_EQ(reg.ReadString("Top"), "");
    EXPECT_EQ(WriteFailure(reg, "Top"), "'Top' の設定に失敗しました");
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    EXPECT_EQ(reg.ReadInteger("Top"), 1);
    // After CloseKey, reads and writes fail again just as before any OpenKey.
    reg.CloseKey();
    EXPECT_THROW(reg.ReadInteger("Top"), ERegistryException);
    EXPECT_THROW(reg.WriteString("Dir", ""), ERegistryException);
}

TEST_F(RegistryTest, RewriteKeepsEverythingElseByteForByte)
{
    // Comments, another key's section with a value of the same name, a continued hex line and an
    // unparsed line must all come back byte for byte after the rewrite.
    const std::string before =
        "REGEDIT4\n"
        "; hand-written note\n"
        "\n"
        "[HKEY_CURRENT_USER\\Software\\Korvel\\Other]\n"
        "\"Top\"=dword:00000009\n"
        "\n" +
        kSection +
        "\"Top\"=dword:00000001\n"
        "\"Multi\"=hex(7):61,00,62,00,\\\n"
        "  00,00\n"
        "\"Q\"=hex(b):ff,ff,ff,ff,ff,ff,ff,ff\n"
        "unknown line = kept\n"
        "\"Dir\"=\"/old/\"\n"
        "\n";
    Store(before);
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    EXPECT_EQ(Load(File()), before);  // opening an existing key writes nothing
    reg.WriteInteger("Top", 2);
    reg.WriteString("Dir", "/new/");
    std::string after = before;
    // 20 is the length of "\"Top\"=dword:00000001", so exactly that value is swapped for the new
    // one.
    after.replace(after.find("\"Top\"=dword:00000001"), 20, "\"Top\"=dword:00000002");
    // 7 is the length of "\"/old/\"".
    after.replace(after.find("\"/old/\""), 7, "\"/new/\"");
    EXPECT_EQ(Load(File()), after);
    EXPECT_EQ(fs::status(File()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Entries(), std::set<std::string>{"Tintara.reg"});
}

TEST_F(RegistryTest, UnparsableFileIsKeptAsideOnFirstWrite)
{
    // dword:zz cannot be parsed, so the whole file is unparsable, including the well-formed "Left"
    // value.
    const std::string garbage = "REGEDIT4\n\n" + kSection + "\"Top\"=dword:zz\n\"Left\"=dword:00000005\n";
    Store(garbage);
    TRegistry reg;
    // Opening without create fails and leaves the file as it was.
    EXPECT_FALSE(reg.OpenKey(kKey, false));
    EXPECT_EQ(Load(File()), garbage);
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    // Opening with create keeps the old content in Tintara.reg.broken and starts the key empty, as
    // the failed read of "Left" shows.
    EXPECT_EQ(Load(Folder() / "Tintara.reg.broken"), garbage);
    EXPECT_THROW(reg.ReadInteger("Left"), ERegistryException);  // nothing of it is read
    reg.WriteInteger("Top", 7);
    EXPECT_EQ(reg.ReadInteger("Top"), 7);
    // The new store holds only the section and the value written since.
    EXPECT_EQ(Load(File()), "REGEDIT4\n\n" + kSection + "\"Top\"=dword:00000007\n\n");
    EXPECT_EQ(Entries(), (std::set<std::string>{"Tintara.reg", "Tintara.reg.broken"}));
}

TEST_F(RegistryTest, StoreThatCannotBeReachedRefusesTheKey)
{
    const std::function<void()> arrangements[] = {
        [this] {  // a plain file where the configuration folder should be
            // A regular file where the configuration folder should be, so the Korvel folder cannot
            // be created inside it.
            std::ofstream(root_ / "plain") << "x";
            setenv("XDG_CONFIG_HOME", (root_ / "plain").c_str(), 1);
        },
        [this] { fs::create_directories(File()); },  // a folder where the store file should be
    };
    for (const auto& arrange : arrangements) {
        arrange();
        TRegistry reg;
        EXPECT_FALSE(reg.OpenKey(kKey, true));
        EXPECT_THROW(reg.ReadInteger("Top"), ERegistryException);
        EXPECT_EQ(reg.ReadString("Dir"), "");
        EXPECT_EQ(WriteFailure(reg, "Top"), "'Top' の設定に失敗しました");
        // Restoring the configuration home keeps the second arrangement inside root_.
        setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    }
}

TEST_F(RegistryTest, ReadOnlyStoreFileIsReadButNotWritten)
{
    const std::string before = "REGEDIT4\n\n" + kSection + "\"Top\"=dword:00000001\n\n";
    Store(before);
    // Read-only for everyone: opening with create still succeeds, because the key already exists
    // in the file.
    fs::permissions(File(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    EXPECT_EQ(reg.ReadInteger("Top"), 1);
    EXPECT_EQ(WriteFailure(reg, "Top"), "'Top' の設定に失敗しました");
    // The refused write leaves the file as it was and no temporary beside it.
    EXPECT_EQ(Load(File()), before);
    EXPECT_EQ(Entries(), std::set<std::string>{"Tintara.reg"});
}

// A file size limit makes the replacement fail part way, for root as for anyone.
TEST_F(RegistryTest, RefusedWriteLeavesTheOldFileAndNoTemporary)
{
    const std::string before = "REGEDIT4\n\n" + kSection + "\"Top\"=dword:00000001\n\n";
    Store(before);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, false));

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    // The limit equals the current file's size, so writing the store with the extra "LongerName"
    // entry exceeds it part way through.
    limited.rlim_cur = before.size();
    // With SIGXFSZ ignored, exceeding the limit makes the write fail with an error instead of
    // ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string failure = WriteFailure(reg, "LongerName");
    // The limit and handler are restored before any assertion, so a failed check cannot leave them
    // in force for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(failure, "'LongerName' の設定に失敗しました");
    EXPECT_EQ(Load(File()), before);
    EXPECT_EQ(Entries(), std::set<std::string>{"Tintara.reg"});
}

// Both accessors open the same file. Each write keeps the other's values, and each read sees the
// other's latest write: first reads the 3 that second wrote over its own 1.
TEST_F(RegistryTest, TwoAccessorsInterleaveValueByValue)
{
    TRegistry first, second;
    ASSERT_TRUE(first.OpenKey(kKey, true));
    ASSERT_TRUE(second.OpenKey(kKey, true));
    first.WriteInteger("Top", 1);
    second.WriteInteger("Left", 2);
    first.WriteString("Dir", "/first/");
    second.WriteInteger("Top", 3);
    EXPECT_EQ(first.ReadInteger("Top"), 3);
    EXPECT_EQ(first.ReadInteger("Left"), 2);
    EXPECT_EQ(second.ReadString("Dir"), "/first/");
    EXPECT_EQ(Entries(), std::set<std::string>{"Tintara.reg"});
}

}  // namespace
