// Replacing an output that cannot be written whole: the window's save (WriteBmp), -o and
// -d, over every way an output can exist, with the content failing at once, half way or at the
// last row, leave every old byte and every name as they were and no temporary file. Two runs at
// once over outputs written in place never mix their results. Everything runs as an ordinary
// user ("nobody" under the superuser), for whom a read-only folder really is read-only.
#include "BmpWriter.h"
#include "Exception.h"
#include "PicturePipeline.h"
#include "batch_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <map>

namespace {

using namespace batch_test;
namespace fs = std::filesystem;

uid_t User() { return geteuid() == 0 ? 65534 : geteuid(); }

// A picture whose rows are 600 bytes, and its bitmap file's size.
constexpr int kWidth = 200, kHeight = 150;
constexpr uint64_t kRowBytes = 3 * kWidth, kFileBytes = 54 + kRowBytes * kHeight;

// Where writing stops: a file-size limit (RLIMIT_FSIZE) on the writing process.
const rlim_t kNoLimit = RLIM_INFINITY, kAtOnce = 0, kHalfWay = kFileBytes / 2, kAtTheLastRow = kFileBytes - kRowBytes / 2;

class ReplaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tintara-replace-test-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        fs::permissions(folder_, fs::perms::all);
        for (const char* name : {"in", "tmp"}) {
            fs::create_directory(folder_ / name);
            fs::permissions(folder_ / name, fs::perms::all);
        }
        WriteBytes(folder_ / "in" / "bitmap.bmp", InfoBmp(kWidth, kHeight, 24, 0, {}, Rows(kWidth, kHeight, 24, 1)));
        WriteBytes(folder_ / "in" / "photo.jpg", NoisyJpeg(kWidth, kHeight));
        WriteBytes(folder_ / "in" / "cmyk.jpg", ReadBytes(std::string(TINTARA_JPEG_DATA) + "/cmyk.jpg"));
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path Out() const { return folder_ / "out"; }

    // A file or folder made for the user.
    static void Own(const fs::path& path)
    {
        if (geteuid() == 0) {
            ASSERT_EQ(lchown(path.c_str(), User(), User()), 0);
        }
    }
    void OwnFile(const fs::path& path) const
    {
        WriteBytes(path, std::vector<uint8_t>(60000, 'o'));
        Own(path);
    }

    // A way the output out/picture.bmp comes to be replaced, or made.
    struct Mode {
        const char* name;
        bool needsSuperuser;  // to give a file to another owner
        std::function<void()> prepare;
    };
    std::vector<Mode> Modes() const
    {
        const fs::path output = Out() / "picture.bmp";
        return {
            {"new file", false, [] {}},
            {"own file with one name", false, [=, this] { OwnFile(output); }},
            {"hard link", false,
             [=, this] {
                 OwnFile(output);
                 fs::create_hard_link(output, Out() / "second-name.bmp");
             }},
            {"another owner", true,
             [=] {
                 WriteBytes(output, std::vector<uint8_t>(60000, 'o'));
                 fs::permissions(output, fs::perms(0666));
             }},
            {"read-only folder", false,
             [=, this] {
                 OwnFile(output);
                 fs::permissions(Out(), fs::perms(0555));
             }},
            {"link to a file", false,
             [=, this] {
                 OwnFile(Out() / "target.bmp");
                 fs::create_symlink("target.bmp", output);
                 Own(output);
             }},
        };
    }

    struct Outcome {
        int status = -1;
        std::string err;
    };

    // Runs `action` as the user in a process of its own, under the file-size limit, with
    // $TMPDIR in the test's folder; returns its exit status and what it wrote to standard error.
    Outcome AsUser(rlim_t limit, const std::function<int()>& action) const
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return {};
        const pid_t child = fork();
        if (child == 0) {
            const rlimit fileSize{limit, limit};
            signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails rather than kills
            if (dup2(pipeFds[1], STDERR_FILENO) < 0 || setrlimit(RLIMIT_FSIZE, &fileSize) != 0 ||
                setenv("TMPDIR", (folder_ / "tmp").c_str(), 1) != 0 || chdir(folder_.c_str()) != 0 ||
                (geteuid() == 0 && (setgid(User()) != 0 || setuid(User()) != 0)))
                _exit(100);
            _exit(action());
        }
        close(pipeFds[1]);
        Outcome outcome;
        char buffer[256];
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            outcome.err.append(buffer, size_t(n));
        close(pipeFds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return outcome;
    }

    Outcome Batch(rlim_t limit, std::vector<std::string> args) const
    {
        return AsUser(limit, [&] {
            args.insert(args.begin(), {TINTARA_BATCH_EXE, "-q", "-j", "1", "-t", "5,16"});
            std::vector<char*> argv;
            for (std::string& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            return 101;
        });
    }

    // Everything under the test's folder: each name with its content's size and hash, or its
    // link's text, and each folder with its permissions.
    std::map<std::string, std::string> Snapshot() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
            std::string& what = files[entry.path().lexically_relative(folder_).string()];
            if (entry.is_symlink()) {
                what = "-> " + fs::read_symlink(entry.path()).string();
            } else if (entry.is_regular_file()) {
                const std::vector<uint8_t> bytes = ReadBytes(entry.path());
                what = std::to_string(bytes.size()) + " bytes #" +
                       std::to_string(std::hash<std::string>()(std::string(bytes.begin(), bytes.end())));
            } else {
                what = "folder " + std::to_string(int(entry.status().permissions()));
            }
        }
        return files;
    }

    fs::path folder_;
};

TEST_F(ReplaceTest, AFailedWriteLeavesTheOldFileUnderEveryNameAndNoTemporary)
{
    const TBitmap toned = ToneBitmap(BitmapOf(ReadPicture((folder_ / "in" / "bitmap.bmp").string(), 24)), BuildTintTable(5, 16));
    ASSERT_EQ(WriteBmp(toned).size(), kFileBytes);
    const struct Failure {
        const char* name;
        const char* input;  // for the command
        rlim_t limit;
        const char* windowMessage;
        const char* commandMessage;  // in the C locale, with the cause
    } failures[] = {
        {"the decoder refuses the picture at once", "in/cmyk.jpg", kNoLimit, "JPEG error #",
         "JPEG: Unsupported color conversion request"},
        {"writing fails at once", "in/photo.jpg", kAtOnce, "ｽﾄﾘｰﾑへの書き込みｴﾗｰ", "error writing out/picture.bmp: File too large"},
        {"writing fails half way", "in/bitmap.bmp", kHalfWay, "ｽﾄﾘｰﾑへの書き込みｴﾗｰ", "error writing out/picture.bmp: File too large"},
        {"writing fails at the last row", "in/bitmap.bmp", kAtTheLastRow, "ｽﾄﾘｰﾑへの書き込みｴﾗｰ",
         "error writing out/picture.bmp: File too large"},
    };
    const struct Writer {
        const char* name;
        bool reads;  // the writer reads the input itself, and may fail to decode it
        std::function<Outcome(const Failure&)> write;
    } writers[] = {
        {"the window's save", false,
         [&](const Failure& failure) {
             return AsUser(failure.limit, [&] {
                 try {
                     WriteBmp(toned, "out/picture.bmp");
                     return 0;
                 } catch (const Exception& e) {
                     std::fputs(e.what(), stderr);
                     return 1;
                 }
             });
         }},
        {"-o", true, [&](const Failure& failure) { return Batch(failure.limit, {"-o", "out/picture.bmp", failure.input}); }},
        {"-d", true, [&](const Failure& failure) { return Batch(failure.limit, {"-d", "out", "in/picture"}); }},
    };
    for (const Writer& writer : writers)
        for (const Failure& failure : failures)
            for (const Mode& mode : Modes()) {
                SCOPED_TRACE(std::string(writer.name) + ", " + failure.name + ", " + mode.name);
                if ((mode.needsSuperuser && geteuid() != 0) || (failure.limit == kNoLimit && !writer.reads))
                    continue;  // the window never writes a picture it could not read
                fs::create_directory(Out());
                Own(Out());
                fs::create_directory(folder_ / "in" / "picture");  // the input alone, named as -d names its output
                fs::copy_file(folder_ / failure.input, folder_ / "in" / "picture" / ("picture" + fs::path(failure.input).extension().string()));
                mode.prepare();
                const std::map<std::string, std::string> before = Snapshot();
                const Outcome outcome = writer.write(failure);
                EXPECT_EQ(outcome.status, 1);
                const char* message = writer.reads ? failure.commandMessage : failure.windowMessage;
                EXPECT_NE(outcome.err.find(message), std::string::npos) << outcome.err;
                EXPECT_EQ(Snapshot(), before);
                fs::permissions(Out(), fs::perms::all);
                fs::remove_all(Out());
                fs::remove_all(folder_ / "in" / "picture");
            }
}

// Two runs at once, in two tints, over outputs that both write in place (each has a second
// name): each output ends as one run's whole result, under both its names.
TEST_F(ReplaceTest, TwoRunsAtOnceNeverMixTheirResults)
{
    constexpr int Pictures = 16;
    const std::vector<uint8_t> photo = NoisyJpeg(1024, 768);
    const TBitmap decoded = BitmapOf(ReadPicture(photo, PictureKind::Jpeg, 24));
    const std::vector<uint8_t> first = WriteBmp(ToneBitmap(decoded, BuildTintTable(5, 16)));
    const std::vector<uint8_t> second = WriteBmp(ToneBitmap(decoded, BuildTintTable(-22, 16)));
    fs::create_directories(folder_ / "many");
    fs::create_directories(Out());
    fs::create_directories(folder_ / "keep");
    for (int i = 0; i < Pictures; ++i) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12's false overlap in std::string (GCC PR 105329)
        const std::string name = "p" + std::to_string(i);
#pragma GCC diagnostic pop
        WriteBytes(folder_ / "many" / (name + ".jpg"), photo);
        WriteBytes(Out() / (name + ".bmp"), std::vector<uint8_t>(first.size(), 'o'));
        fs::create_hard_link(Out() / (name + ".bmp"), folder_ / "keep" / (name + ".bmp"));
    }
    const std::string batch = std::string("'") + TINTARA_BATCH_EXE + "' -q -j 1 -d out many -t ";
    const std::string both = "cd '" + folder_.string() + "' && { " + batch + "5,16 & a=$!; " + batch +
                             "-22,16 & b=$!; wait $a && wait $b; }";
    ASSERT_EQ(std::system(both.c_str()), 0);
    for (int i = 0; i < Pictures; ++i) {
        SCOPED_TRACE(i);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12's false overlap in std::string (GCC PR 105329)
        const std::string name = "p" + std::to_string(i) + ".bmp";
#pragma GCC diagnostic pop
        const std::vector<uint8_t> written = ReadBytes(Out() / name);
        EXPECT_TRUE(written == first || written == second);
        EXPECT_TRUE(ReadBytes(folder_ / "keep" / name) == written);
    }
}

}  // namespace
