// Whole-file reading and the replacement of a file as a whole: contents, permissions, and what is
// left behind when creating or writing fails.
#include "Exception.h"
#include "FileWriters.h"
#include "InputFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

namespace {

namespace fs = std::filesystem;

class FileWriters : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tintara-file-writers-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        if (mounted_)
            umount(Small().c_str());
        fs::remove_all(dir_);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    fs::path Small() const { return dir_ / "small"; }
    // Mounts a 64 KiB tmpfs at Small(); returns why it cannot, empty once mounted.
    std::string MountSmall()
    {
        if (geteuid() != 0)
            return "needs root to mount a small tmpfs";
        fs::create_directory(Small());
        if (mount("tmpfs", Small().c_str(), "tmpfs", 0, "size=64k,mode=0777") != 0)
            return "cannot mount a tmpfs here";
        mounted_ = true;
        return {};
    }

    static void Put(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Get(const std::string& path)
    {
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        return {bytes.begin(), bytes.end()};
    }
    static std::vector<std::string> Names(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::span<const uint8_t> Bytes(const std::string& text)
    {
        return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
    }

    fs::path dir_;
    bool mounted_ = false;
};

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

TEST_F(FileWriters, ReadsWholeFilesAndRefusesWhatIsNoFile)
{
    Put(Path("a.bmp"), std::string("BM\0\x01", 4));
    EXPECT_EQ(Get(Path("a.bmp")), std::string("BM\0\x01", 4));
    Put(Path("empty"), "");
    EXPECT_TRUE(ReadFileBytes(Path("empty")).empty());
    for (const std::string& path : {Path("missing.bmp"), dir_.string()})
        ExpectFailure<EFOpenError>([&] { ReadFileBytes(path); }, "ﾌｧｲﾙ " + path + " は開けません");
}

TEST_F(FileWriters, CreatesAndReplacesFilesKeepingTheirPermissions)
{
    const std::string path = Path("out.bmp");
    WriteFileWhole(path, Bytes("first"));
    EXPECT_EQ(Get(path), "first");
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0666 & ~mask));

    chmod(path.c_str(), 0640);
    WriteFileWhole(path, Bytes("second, longer"));
    EXPECT_EQ(Get(path), "second, longer");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
    WriteFileWhole(path, {});
    EXPECT_EQ(Get(path), "");
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"out.bmp"});  // no temporary left

    // A link is written through: it stays a link to the replaced file.
    fs::create_symlink(path, Path("link.bmp"));
    WriteFileWhole(Path("link.bmp"), Bytes("via link"));
    EXPECT_TRUE(fs::is_symlink(Path("link.bmp")));
    EXPECT_EQ(Get(path), "via link");
}

TEST_F(FileWriters, FilesThatCannotBeCreatedAreLeftUntouched)
{
    const std::string readOnly = Path("locked.bmp");
    Put(readOnly, "old");
    chmod(readOnly.c_str(), 0444);
    fs::create_directory(Path("folder"));
    for (const std::string& path : {readOnly, Path("no/such/folder.bmp"), Path("folder"), Path("folder/"), std::string()})
        ExpectFailure<EFCreateError>([&] { WriteFileWhole(path, Bytes("new")); }, "ﾌｧｲﾙ " + path + " を作成できません");
    EXPECT_EQ(Get(readOnly), "old");
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"folder", "locked.bmp"}));
}

TEST_F(FileWriters, AFullDiskKeepsTheOldFileAndLeavesNoTemporary)
{
    if (const std::string why = MountSmall(); !why.empty())
        GTEST_SKIP() << why;
    const std::string path = (Small() / "out.bmp").string();
    WriteFileWhole(path, Bytes(std::string(1000, 'o')));
    ExpectFailure<EWriteError>([&] { WriteFileWhole(path, Bytes(std::string(256 * 1024, 'n'))); },
                               "ｽﾄﾘｰﾑへの書き込みｴﾗｰ");
    EXPECT_EQ(Get(path), std::string(1000, 'o'));
    EXPECT_EQ(Names(Small()), std::vector<std::string>{"out.bmp"});
}

// Saving where a rename would harm: the file keeps its identity (inode, names, owner, link) and
// is written in place; elsewhere it is replaced by a rename. Saves run as an ordinary user (the
// superuser hands them to "nobody"), for whom a read-only folder really is read-only, each in a
// process of its own, which a test may kill.
class SaveInPlace : public FileWriters {
protected:
    void SetUp() override
    {
        FileWriters::SetUp();
        if (geteuid() == 0)
            fs::permissions(dir_, fs::perms(0777));
    }

    // The user who saves: "nobody" under the superuser, else the one running the test.
    static uid_t User() { return geteuid() == 0 ? 65534 : geteuid(); }

    // A file (or folder) made for the user who saves.
    void Own(const std::string& path) const
    {
        if (geteuid() == 0) {
            ASSERT_EQ(lchown(path.c_str(), User(), User()), 0);
        }
    }
    std::string OwnFile(const std::string& name, const std::string& text) const
    {
        Put(Path(name), text);
        Own(Path(name));
        return Path(name);
    }

    // A way a file comes to be saved over, or made: `prepare` lays out the folder with the old
    // content and returns the name saved to.
    struct Mode {
        const char* name;
        bool needsSuperuser;  // to give a file to another owner
        std::function<std::string(const std::string& old)> prepare;
        bool inPlace;
        std::function<void()> checkSaved;  // what else must hold once "new" was saved
    };
    std::vector<Mode> Modes()
    {
        return {
            {"new file", false, [&](const std::string&) { return Path("new.bmp"); }, false, [] {}},
            {"own file with one name", false, [&](const std::string& old) { return OwnFile("own.bmp", old); }, false,
             [] {}},
            {"hard link", false,
             [&](const std::string& old) {
                 const std::string path = OwnFile("linked.bmp", old);
                 fs::create_hard_link(path, Path("other-name.bmp"));
                 return path;
             },
             true, [&] { EXPECT_EQ(Get(Path("other-name.bmp")), "new"); }},
            {"another owner", true,
             [&](const std::string& old) {
                 Put(Path("theirs.bmp"), old);
                 chmod(Path("theirs.bmp").c_str(), 0666);
                 return Path("theirs.bmp");
             },
             true, [&] { EXPECT_EQ(fs::status(Path("theirs.bmp")).permissions(), fs::perms(0666)); }},
            {"read-only folder", false,
             [&](const std::string& old) {
                 fs::create_directory(Path("ro"));
                 Own(Path("ro"));
                 const std::string path = OwnFile("ro/file.bmp", old);
                 fs::permissions(Path("ro"), fs::perms(0555));
                 return path;
             },
             true, [&] { EXPECT_EQ(Names(Path("ro")), std::vector<std::string>{"file.bmp"}); }},
            {"link to a file", false,
             [&](const std::string& old) {
                 OwnFile("target.bmp", old);
                 fs::create_symlink("target.bmp", Path("link.bmp"));
                 Own(Path("link.bmp"));
                 return Path("link.bmp");
             },
             false,
             [&] {
                 EXPECT_TRUE(fs::is_symlink(Path("link.bmp")));
                 EXPECT_EQ(Get(Path("target.bmp")), "new");
             }},
            {"dangling link", false,
             [&](const std::string&) {
                 fs::create_symlink("absent.bmp", Path("dangling.bmp"));
                 Own(Path("dangling.bmp"));
                 return Path("dangling.bmp");
             },
             false,
             [&] {
                 EXPECT_TRUE(fs::is_symlink(Path("dangling.bmp")));
                 EXPECT_EQ(Get(Path("absent.bmp")), "new");
             }},
        };
    }

    // Runs `save` as the user in a process of its own and returns the text it ends with: the
    // failure's message, empty for none. With `killHalfWay`, the process is killed (SIGKILL) once
    // it reports that it is half way (HalfWay), and the result is "killed".
    static std::string AsUser(const std::function<std::string()>& save, bool killHalfWay = false)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return "no pipe";
        const pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            report_ = pipeFds[1];
            if (geteuid() == 0 && (setgid(User()) != 0 || setuid(User()) != 0))
                _exit(2);
            const std::string message = save();
            (void)!write(report_, message.data(), message.size());
            _exit(0);
        }
        close(pipeFds[1]);
        std::string message;
        char buffer[256];
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
            message.append(buffer, size_t(n));
            if (killHalfWay && message == HalfWayReport)
                kill(child, SIGKILL);
        }
        close(pipeFds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            return "killed";
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? message : "the saving process failed";
    }

    // In the saving process: tells the test that the save is half way, and waits to be killed.
    [[noreturn]] static void HalfWay()
    {
        (void)!write(report_, HalfWayReport, std::strlen(HalfWayReport));
        for (;;)
            pause();
    }

    static std::string Save(const std::string& path, const std::string& text)
    {
        return AsUser([&]() -> std::string {
            try {
                WriteFileWhole(path, Bytes(text));
                return {};
            } catch (const Exception& e) {
                return e.Message();
            }
        });
    }

    // The file a name stands for, zeroed when there is none.
    static struct stat StatOf(const std::string& path)
    {
        struct stat info {};
        if (stat(path.c_str(), &info) != 0)
            info = {};
        return info;
    }

    // Everything under the test's folder: each name with its content's size and hash, or its
    // link's text.
    std::map<std::string, std::string> Snapshot() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            const std::string name = entry.path().lexically_relative(dir_).string();
            if (entry.is_symlink()) {
                files[name] = "-> " + fs::read_symlink(entry.path()).string();
            } else if (entry.is_regular_file()) {
                const std::string content = Get(entry.path().string());
                files[name] = std::to_string(content.size()) + " bytes #" + std::to_string(std::hash<std::string>()(content));
            } else {
                files[name] = "folder";
            }
        }
        return files;
    }

private:
    static constexpr const char* HalfWayReport = "half way";
    static inline int report_ = -1;  // the saving process's end of the pipe
};

TEST_F(SaveInPlace, RenamesOnlyWhereThatIsHarmless)
{
    for (const Mode& mode : Modes()) {
        SCOPED_TRACE(mode.name);
        if (mode.needsSuperuser && geteuid() != 0)
            continue;
        const std::string path = mode.prepare("old");
        const struct stat before = StatOf(path);
        EXPECT_EQ(Save(path, "new"), "");
        EXPECT_EQ(Get(path), "new");
        const struct stat after = StatOf(path);
        if (before.st_ino != 0) {
            EXPECT_EQ(after.st_ino == before.st_ino, mode.inPlace);
            EXPECT_EQ(after.st_uid, before.st_uid);
        }
        mode.checkSaved();
        EXPECT_EQ(Save(path, ""), "");  // an empty picture's file, in place too
        EXPECT_EQ(Get(path), "");
    }
}

// Content that stops coming, for every way of saving and both writers that take their content
// in parts: at once, half way, at the last row, or with the saving process killed half way.
// The old content stays under every name, and no temporary file is left, beside the file or in
// $TMPDIR.
TEST_F(SaveInPlace, ContentThatStopsComingChangesNothing)
{
    enum class Failure { AtOnce, HalfWay, AtTheLastRow, KilledHalfWay };
    constexpr int Rows = 8;
    constexpr size_t RowBytes = 8192;
    const auto failingRow = [](Failure failure) {
        return failure == Failure::AtOnce ? 0 : failure == Failure::AtTheLastRow ? Rows - 1 : Rows / 2;
    };
    struct ProducerFailed {};
    // Row i is handed over unless the failure comes first.
    const auto handOver = [&](Failure failure, int i) {
        if (i == failingRow(failure) && failure == Failure::KilledHalfWay)
            HalfWay();
        if (i == failingRow(failure))
            throw ProducerFailed();
    };
    const std::vector<uint8_t> row(RowBytes, 'n');
    using Writer = std::function<void(const std::string& path, Failure failure)>;
    const std::pair<const char*, Writer> writers[] = {
        {"streamed",
         [&](const std::string& path, Failure failure) {
             StreamFileWhole(path, [&](const FileSink& sink) {
                 for (int i = 0; i < Rows; ++i) {
                     handOver(failure, i);
                     const std::span<const uint8_t> piece(row);
                     sink(FilePieces(&piece, 1));
                 }
             });
         }},
        {"filled bottom-up",
         [&](const std::string& path, Failure failure) {
             FillFileWhole(path, Rows * RowBytes, [&](const FileRegionWriter& write) {
                 for (int i = 0; i < Rows; ++i) {
                     handOver(failure, i);
                     write((Rows - 1 - i) * RowBytes, row);
                 }
             });
         }},
    };
    ASSERT_TRUE(fs::create_directory(Path("tmp")));
    fs::permissions(Path("tmp"), fs::perms::all);
    setenv("TMPDIR", Path("tmp").c_str(), 1);
    for (const auto& [writerName, write] : writers)
        for (Failure failure : {Failure::AtOnce, Failure::HalfWay, Failure::AtTheLastRow, Failure::KilledHalfWay})
            for (const Mode& mode : Modes()) {
                SCOPED_TRACE(std::string(writerName) + ", failing at row " + std::to_string(failingRow(failure)) +
                             (failure == Failure::KilledHalfWay ? " (killed)" : "") + ", " + mode.name);
                if (mode.needsSuperuser && geteuid() != 0)
                    continue;
                const std::string path = mode.prepare(std::string(50000, 'o'));
                const std::map<std::string, std::string> before = Snapshot();
                const std::string outcome = AsUser(
                    [&]() -> std::string {
                        try {
                            write(path, failure);
                            return "saved";
                        } catch (const ProducerFailed&) {
                            return "the producer failed";
                        } catch (const Exception& e) {
                            return e.Message();
                        }
                    },
                    failure == Failure::KilledHalfWay);
                EXPECT_EQ(outcome, failure == Failure::KilledHalfWay ? "killed" : "the producer failed");
                EXPECT_EQ(Snapshot(), before);
                std::error_code noFolder;
                fs::permissions(Path("ro"), fs::perms::all, noFolder);
                for (const auto& entry : fs::directory_iterator(dir_))
                    if (entry.path().filename() != "tmp")
                        fs::remove_all(entry.path());
            }
    unsetenv("TMPDIR");
}

// Two writers of one file that is written in place take turns: while one holds the file's lock,
// the other, its content ready, waits and leaves the file as it is.
TEST_F(SaveInPlace, WritersTakeTurnsUnderTheFilesLock)
{
    const std::string path = Path("shared.bmp");
    Put(path, "old");
    fs::create_hard_link(path, Path("second-name.bmp"));
    const int holder = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    std::atomic<bool> written = false;
    std::thread writer([&] {
        WriteFileWhole(path, Bytes("new"));
        written = true;
    });
    const auto waitsForTheLock = [inode = StatOf(path).st_ino] {
        std::ifstream locks("/proc/locks");
        const std::string id = ":" + std::to_string(inode) + " ";
        for (std::string line; std::getline(locks, line);)
            if (line.find("->") != std::string::npos && line.find(id) != std::string::npos)
                return true;
        return false;
    };
    while (!written && !waitsForTheLock())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(written) << "the writer did not wait for the lock";
    EXPECT_EQ(Get(path), "old");
    flock(holder, LOCK_UN);
    writer.join();
    close(holder);
    EXPECT_EQ(Get(path), "new");
    EXPECT_EQ(Get(Path("second-name.bmp")), "new");
}

// In place, a disk too full for the new content is found before anything is written over: the
// old content stays under both names, at its old size.
TEST_F(SaveInPlace, AFullDiskKeepsTheOldFileUnderEveryName)
{
    if (const std::string why = MountSmall(); !why.empty())
        GTEST_SKIP() << why;
    const std::string path = (Small() / "out.bmp").string(), other = (Small() / "other.bmp").string();
    Put(path, std::string(1000, 'o'));
    Own(path);
    fs::create_hard_link(path, other);
    EXPECT_EQ(Save(path, std::string(256 * 1024, 'n')), "ｽﾄﾘｰﾑへの書き込みｴﾗｰ");
    for (const std::string& name : {path, other})
        EXPECT_EQ(Get(name), std::string(1000, 'o'));
    EXPECT_EQ(Names(Small()), (std::vector<std::string>{"other.bmp", "out.bmp"}));
}

}  // namespace

namespace {

// A file filled by parts at their offsets, out of order and with a gap: the gap reads as zeros,
// for a new file, one replaced by renaming and one written in place (a second name keeps it in
// place), where the old bytes must not show through; whether or not a new file is flushed.
TEST_F(FileWriters, FillsAFileByPartsAtTheirOffsets)
{
    const std::string expected("ab\0\0\0fgh", 8);
    for (FlushPolicy flush : {FlushPolicy::Always, FlushPolicy::WhenReplacing}) {
        SCOPED_TRACE(int(flush));
        const auto fill = [flush](const std::string& path) {
            FillFileWhole(
                path, 8,
                [](const FileRegionWriter& write) {
                    write(5, std::vector<uint8_t>{'f', 'g', 'h'});
                    write(0, std::vector<uint8_t>{'a', 'b'});
                },
                flush);
        };
        for (const char* name : {"new.bmp", "replaced.bmp", "linked.bmp", "second-name.bmp"})
            fs::remove(Path(name));

        fill(Path("new.bmp"));
        EXPECT_EQ(Get(Path("new.bmp")), expected);

        Put(Path("replaced.bmp"), "0123456789");
        fill(Path("replaced.bmp"));
        EXPECT_EQ(Get(Path("replaced.bmp")), expected);

        Put(Path("linked.bmp"), "0123456789");
        fs::create_hard_link(Path("linked.bmp"), Path("second-name.bmp"));
        fill(Path("linked.bmp"));
        EXPECT_EQ(Get(Path("linked.bmp")), expected);
        EXPECT_EQ(Get(Path("second-name.bmp")), expected);
        EXPECT_EQ(Names(dir_), (std::vector<std::string>{"linked.bmp", "new.bmp", "replaced.bmp", "second-name.bmp"}));
    }
}

// Standard output into a pipe takes every piece in order, a pipe's room at a time, as its reader
// reads; once the wake descriptor is readable, a write gives up (ECANCELED) instead of waiting.
TEST_F(FileWriters, StandardOutputIntoAPipeGivesUpWhenWoken)
{
    std::string first(100000, '\0'), second(5000, '\0');
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = char(i * 7);
    for (size_t i = 0; i < second.size(); ++i)
        second[i] = char(i * 13);
    int wake[2];
    ASSERT_EQ(pipe(wake), 0);
    for (const bool woken : {false, true}) {
        SCOPED_TRACE(woken ? "woken" : "read");
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        if (woken) {
            ASSERT_EQ(write(wake[1], "", 1), 1);
        }
        std::string got;
        std::thread reader([&] {
            char buffer[8192];
            for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
                got.append(buffer, size_t(n));
        });
        std::fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(out[1]);
        int error = 0;
        try {
            StreamFileWhole(OutputPath::StandardOutput(wake[0]), [&](const FileSink& sink) {
                const std::span<const uint8_t> pieces[] = {Bytes(first), Bytes(second)};
                sink(pieces);
            });
        } catch (const EWriteError& e) {
            error = e.SystemError();
        }
        dup2(saved, STDOUT_FILENO);
        close(saved);
        reader.join();
        close(out[0]);
        EXPECT_EQ(error, woken ? ECANCELED : 0);
        EXPECT_EQ(got.size(), woken ? 0 : first.size() + second.size());
        EXPECT_TRUE(woken || got == first + second);
    }
    close(wake[0]);
    close(wake[1]);
}

}  // namespace
