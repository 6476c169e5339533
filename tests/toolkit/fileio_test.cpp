// Whole-file reading and the atomic replacement of a file: contents, permissions, and what is
// left behind when creating or writing fails.
#include "Exception.h"
#include "FileIO.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Each test works in a fresh folder under the system's temporary folder, and TearDown unmounts the
// small tmpfs, if this test mounted one, before the whole folder is removed.
class FileIO : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tintara-fileio-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX inside the buffer, which is why pattern is a
        // writable string, and dir_ is set from it only once creation succeeded.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        // mounted_ is set only after a mount succeeded, so an unmount is tried only for a mount
        // this test made.
        if (mounted_)
            umount(Small().c_str());
        fs::remove_all(dir_);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    fs::path Small() const { return dir_ / "small"; }

    static void Put(const std::string& path, const std::string& text)
    {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the next line uses it.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Get(const std::string& path)
    {
        // Reads back through the code under test, so a read failure shows up as its exception.
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        return {bytes.begin(), bytes.end()};
    }
    static std::vector<std::string> Names(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives no set order; sorting lets a listing be compared with a fixed
        // vector.
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::span<const uint8_t> Bytes(const std::string& text)
    {
        // The span points into text's buffer; callers pass temporaries that live until the call
        // using the span returns.
        return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
    }

    fs::path dir_;
    bool mounted_ = false;
};

// Passes only when action throws an E with exactly this message; any other exception type
// propagates out of the test.
template <class E>
void ExpectFailure(const std::function<void()>& action, const std::string& message)
{
    try {
        action();
        ADD_FAILURE() << "no failure, expected: " << message;
    } catch (const E& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

TEST_F(FileIO, ReadsWholeFilesAndRefusesWhatIsNoFile)
{
    Put(Path("a.bmp"), std::string("BM\0\x01", 4));
    EXPECT_EQ(Get(Path("a.bmp")), std::string("BM\0\x01", 4));
    Put(Path("empty"), "");
    EXPECT_TRUE(ReadFileBytes(Path("empty")).empty());
    // A missing file and a folder both give the same unopenable-file message.
    for (const std::string& path : {Path("missing.bmp"), dir_.string()})
        ExpectFailure<EFOpenError>([&] { ReadFileBytes(path); }, "ﾌｧｲﾙ " + path + " は開けません");
}

TEST_F(FileIO, CreatesAndReplacesFilesKeepingTheirPermissions)
{
    const std::string path = Path("out.bmp");
    WriteFileAtomically(path, Bytes("first"));
    EXPECT_EQ(Get(path), "first");
    // The umask can be read only by setting it, so it is put back at once; under mask 022 a new
    // file is expected at 0644.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0666 & ~mask));

    chmod(path.c_str(), 0640);
    WriteFileAtomically(path, Bytes("second, longer"));
    EXPECT_EQ(Get(path), "second, longer");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
    WriteFileAtomically(path, {});
    EXPECT_EQ(Get(path), "");
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"out.bmp"});  // no temporary left

    // A link is written through: it stays a link to the replaced file.
    fs::create_symlink(path, Path("link.bmp"));
    WriteFileAtomically(Path("link.bmp"), Bytes("via link"));
    EXPECT_TRUE(fs::is_symlink(Path("link.bmp")));
    EXPECT_EQ(Get(path), "via link");
}

TEST_F(FileIO, FilesThatCannotBeCreatedAreLeftUntouched)
{
    const std::string readOnly = Path("locked.bmp");
    Put(readOnly, "old");
    chmod(readOnly.c_str(), 0444);
    fs::create_directory(Path("folder"));
    // A read-only file, a missing parent, a folder, a trailing slash and the empty path each must
    // fail with the path in the message, leaving no temporary.
    for (const std::string& path : {readOnly, Path("no/such/folder.bmp"), Path("folder"), Path("folder/"), std::string()})
        ExpectFailure<EFCreateError>([&] { WriteFileAtomically(path, Bytes("new")); }, "ﾌｧｲﾙ " + path + " を作成できません");
    EXPECT_EQ(Get(readOnly), "old");
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"folder", "locked.bmp"}));
}

TEST_F(FileIO, AFullDiskKeepsTheOldFileAndLeavesNoTemporary)
{
    // Mounting needs root, so without it the test is skipped, not failed.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    fs::create_directory(Small());
    // 64 KiB holds the 1000-byte file but not 256 KiB, so the second write must run out of space.
    if (mount("tmpfs", Small().c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    mounted_ = true;
    const std::string path = (Small() / "out.bmp").string();
    WriteFileAtomically(path, Bytes(std::string(1000, 'o')));
    ExpectFailure<EWriteError>([&] { WriteFileAtomically(path, Bytes(std::string(256 * 1024, 'n'))); },
                               "ｽﾄﾘｰﾑへの書き込みｴﾗｰ");
    EXPECT_EQ(Get(path), std::string(1000, 'o'));
    EXPECT_EQ(Names(Small()), std::vector<std::string>{"out.bmp"});
}

}  // namespace
