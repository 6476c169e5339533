// Outputs whose names the command makes (-d, with -r its mirrored sub-folders, and -tinted
// names beside the inputs) are written only inside their folder: a symbolic link there that
// leads out of it, or to no file, fails that output with a line naming it, and nothing outside
// is touched; a link that stays inside is written through. Two outputs that links lead to one
// file are refused. A file named with -o is written through a link wherever it leads. A -d
// folder swapped for a link while the run goes on keeps the outputs.
#include "BmpWriter.h"
#include "FileDescriptor.h"
#include "PicturePipeline.h"
#include "batch_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>

#include <functional>
#include <map>
#include <thread>

namespace {

using namespace batch_test;
namespace fs = std::filesystem;

struct Case {
    const char* name;
    std::function<void(const fs::path& folder)> plant;  // the links, made before the run
    std::vector<std::string> args;
    int status;
    std::string errorText;                  // a text standard error must hold
    std::vector<std::pair<std::string, std::string>> written;  // files with the input whose result they hold
    std::vector<std::string> absent = {};   // names that must not exist
    bool outsideChanges = false;            // only -o may write outside
};

std::vector<Case> Cases()
{
    const auto link = [](const char* target, const char* name) {
        return [=](const fs::path& folder) { fs::create_symlink(target, folder / name); };
    };
    return {
        {"-d: a link to a file outside", link("../outside/victim.txt", "out/a.bmp"), {"-d", "out", "in"}, 1,
         "in/a.jpg: out/a.bmp leads out of out through a symbolic link", {{"out/b.bmp", "in/b.jpg"}}},
        {"-d: a dangling link that leads outside", link("../outside/new.bmp", "out/a.bmp"), {"-d", "out", "in"}, 1,
         "out/a.bmp leads out of out", {{"out/b.bmp", "in/b.jpg"}}, {"outside/new.bmp"}},
        {"-d: an absolute link", [](const fs::path& folder) { fs::create_symlink(folder / "outside" / "victim.txt", folder / "out" / "a.bmp"); },
         {"-d", "out", "in"}, 1, "out/a.bmp leads out of out", {{"out/b.bmp", "in/b.jpg"}}},
        {"-d: a dangling link inside", link("missing.bmp", "out/a.bmp"), {"-d", "out", "in"}, 1,
         "in/a.jpg: out/a.bmp leads to no file through a symbolic link", {{"out/b.bmp", "in/b.jpg"}}, {"out/missing.bmp"}},
        {"-d: a link inside to a file", link("b-old.bmp", "out/a.bmp"), {"-d", "out", "in"}, 0, "",
         {{"out/b-old.bmp", "in/a.jpg"}, {"out/b.bmp", "in/b.jpg"}}},
        {"-r -d: a mirrored sub-folder linked outside", link("../outside", "out/sub"), {"-r", "-d", "out", "in"}, 1,
         "in/sub/c.jpg: out/sub/c.bmp leads out of out through a symbolic link",
         {{"out/a.bmp", "in/a.jpg"}, {"out/b.bmp", "in/b.jpg"}}},
        {"-r -d: a mirrored sub-folder linked to no folder", link("gone", "out/sub"), {"-r", "-d", "out", "in"}, 1,
         "out/sub/c.bmp leads to no file",
         {{"out/a.bmp", "in/a.jpg"}, {"out/b.bmp", "in/b.jpg"}}, {"out/gone"}},
        // The inputs are named: in their folder, the link's name would be an input picture too.
        {"-tinted: a link beside the input", link("../outside/victim.txt", "in/a-tinted.bmp"), {"in/a.jpg", "in/b.jpg"}, 1,
         "in/a.jpg: in/a-tinted.bmp leads out of in through a symbolic link",
         {{"in/b-tinted.bmp", "in/b.jpg"}}},
        {"-d: two dangling links to one name",
         [](const fs::path& folder) {
             fs::create_symlink("c.bmp", folder / "out" / "a.bmp");
             fs::create_symlink("c.bmp", folder / "out" / "b.bmp");
         },
         {"-d", "out", "in"}, 2, "would both be written to", {}, {"out/c.bmp"}},
        {"-o: a link is followed wherever it leads", link("../outside/victim.txt", "out/a.bmp"),
         {"-o", "out/a.bmp", "in/a.jpg"}, 0, "", {{"outside/victim.txt", "in/a.jpg"}}, {}, true},
    };
}

class OutputFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tintara-output-folder-test-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        for (const char* name : {"in/sub", "out", "outside"})
            fs::create_directories(folder_ / name);
        WriteBytes(folder_ / "in" / "a.jpg", NoisyJpeg(41, 30));
        WriteBytes(folder_ / "in" / "b.jpg", NoisyJpeg(42, 31));
        WriteBytes(folder_ / "in" / "sub" / "c.jpg", NoisyJpeg(43, 32));
        WriteBytes(folder_ / "out" / "b-old.bmp", {'o', 'l', 'd'});
        WriteBytes(folder_ / "outside" / "victim.txt", {'m', 'i', 'n', 'e'});
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::map<std::string, std::vector<uint8_t>> Outside() const
    {
        std::map<std::string, std::vector<uint8_t>> files;
        for (const auto& entry : fs::directory_iterator(folder_ / "outside"))
            files[entry.path().filename().string()] = ReadBytes(entry.path());
        return files;
    }

    std::vector<uint8_t> Toned(const std::string& input) const
    {
        return WriteBmp(ToneBitmap(BitmapOf(ReadPicture((folder_ / input).string(), 24)), BuildTintTable(5, 16)));
    }

    fs::path folder_;
};

TEST_F(OutputFolderTest, Table)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.plant(folder_);
        const auto outsideBefore = Outside();
        std::vector<std::string> args = {"-q", "-t", "5,16"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = RunBatch(folder_, args);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_NE(outcome.err.find(c.errorText), std::string::npos) << outcome.err;
        for (const auto& [file, input] : c.written)
            EXPECT_TRUE(ReadBytes(folder_ / file) == Toned(input)) << file;
        for (const std::string& name : c.absent)
            EXPECT_FALSE(fs::exists(fs::symlink_status(folder_ / name))) << name;
        if (!c.outsideChanges) {
            EXPECT_EQ(Outside(), outsideBefore);
        }
    }
}

// The -d folder is swapped for a symbolic link to another folder between the run's two
// outputs: both go into the folder the run opened, nothing into the link's target. The run is
// held while it opens its second input (a fanotify permission event, which needs the
// superuser) until the swap is done.
TEST_F(OutputFolderTest, AFolderSwappedForALinkKeepsItsOutputs)
{
    FileDescriptor watch(fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC));
    if (!watch.Opened() ||
        fanotify_mark(watch.Get(), FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, (folder_ / "in" / "b.jpg").c_str()) != 0)
        GTEST_SKIP() << "a file's opening cannot be held here (fanotify needs the superuser)";
    const auto outsideBefore = Outside();
    Outcome outcome;
    std::thread run([&] { outcome = RunBatch(folder_, {"-q", "-j", "1", "-t", "5,16", "-d", "out", "in/a.jpg", "in/b.jpg"}); });
    pollfd ready{watch.Get(), POLLIN, 0};
    fanotify_event_metadata event{};
    const bool held = poll(&ready, 1, 60000) == 1 && read(watch.Get(), &event, sizeof event) == ssize_t(sizeof event);
    EXPECT_TRUE(held) << "the run never opened its second input";
    EXPECT_TRUE(fs::exists(folder_ / "out" / "a.bmp")) << "the first output was not written before the second input";
    fs::rename(folder_ / "out", folder_ / "opened");
    fs::create_symlink("outside", folder_ / "out");
    if (held) {
        const fanotify_response allow{event.fd, FAN_ALLOW};
        EXPECT_EQ(write(watch.Get(), &allow, sizeof allow), ssize_t(sizeof allow));
        close(event.fd);
    }
    watch.Close();  // allows every opening still held, and holds no more
    run.join();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(ReadBytes(folder_ / "opened" / "a.bmp") == Toned("in/a.jpg"));
    EXPECT_TRUE(ReadBytes(folder_ / "opened" / "b.bmp") == Toned("in/b.jpg"));
    EXPECT_EQ(Outside(), outsideBefore);
}

}  // namespace
