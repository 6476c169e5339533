// Damaged, refused and stopped pictures in a run, for every format read and every format
// written: each damaged picture is one line (a failure, or a warning where its library makes the
// damage good and the picture is written), its failed output is left unwritten, the rest of a
// run over a folder is written, and nothing aborts. The suite runs it under the sanitizers: a
// writer that frees its library's memory twice after a failure, or a reader that unwinds while
// the sink still takes rows on the band pipe's thread, ends it.
#include "BatchRun.h"
#include "Exception.h"
#include "PictureFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <thread>
#include <utility>

namespace {

namespace fs = std::filesystem;

// 512 x 600 pixels: three bands of rows or more in every reader.
const std::string kPicture = "-size 512x600 -seed 4 plasma:fractal";

// The formats read, each made by a tool other than this program's writers.
const std::map<ImageFormat, std::string> kMakers = {
    {ImageFormat::Bmp, "convert " + kPicture + " bmp3:{out}"},
    {ImageFormat::Jpeg, "convert " + kPicture + " jpeg:{out}"},
    {ImageFormat::Png, "convert " + kPicture + " png24:{out}"},
    {ImageFormat::Tiff, "convert " + kPicture + " -compress zip tiff:{out}"},
    {ImageFormat::Webp, "convert " + kPicture + " webp:{out}"},
    {ImageFormat::Heif, "convert " + kPicture + " heic:{out}"},
    {ImageFormat::Jxl, "convert " + kPicture + " png24:{out}.png && cjxl -d 0 {out}.png {out} >/dev/null 2>&1"},
};

const ImageFormat kWritten[] = {ImageFormat::Bmp, ImageFormat::Jpeg, ImageFormat::Png, ImageFormat::Tiff, ImageFormat::Webp};

// What a damaged picture gives: a failure, or a warning with the picture written (a failure
// with --strict).
enum class Damage { Fails, Warns };

struct DamagedInput {
    std::string name;
    Damage damage;
};

// The closing line of a run.
std::string Summary(int written, int failed, int warnings)
{
    return "tintara-batch: written " + std::to_string(written) + ", skipped 0, failed " + std::to_string(failed) +
           ", warnings " + std::to_string(warnings);
}

class DamagedRunsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = fs::temp_directory_path() / ("damaged_runs_test_" + std::to_string(getpid()));
        fs::create_directories(folder_ / "in");
        // Each format's picture cut short at once (after its first bytes), half way and at its
        // last rows; bitmaps and JPEG files fill in what is missing and warn, the other
        // libraries refuse the picture, at the rows where the data ends where they can tell.
        for (const auto& [format, maker] : kMakers) {
            const fs::path whole = folder_ / "in" / (std::string("whole.") + OutputExtension(format));
            std::string command = maker;
            for (size_t at; (at = command.find("{out}")) != std::string::npos;)
                command.replace(at, 5, whole.string());
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            const Damage damage = format == ImageFormat::Bmp || format == ImageFormat::Jpeg ? Damage::Warns : Damage::Fails;
            for (const int percent : {5, 50, 95}) {
                const std::string name = "cut" + std::to_string(percent) + whole.filename().string().substr(5);
                CutCopy(whole, folder_ / "in" / name, fs::file_size(whole) * size_t(percent) / 100);
                inputs_.push_back({name, damage});
            }
        }
        // Files that once aborted a run with JPEG output.
        for (const DamagedInput& kept : {DamagedInput{"damaged_cut_short.png", Damage::Fails},
                                         DamagedInput{"small_cut_short.jpg", Damage::Warns}}) {
            fs::copy_file(fs::path(TINTARA_TEST_DATA) / kept.name, folder_ / "in" / kept.name);
            inputs_.push_back(kept);
        }
        ASSERT_EQ(std::system(("convert -size 40x30 gradient:red-blue png24:" + (folder_ / "in/good1.png").string() +
                               " && convert -size 30x40 gradient:green-white jpeg:" + (folder_ / "in/good2.jpg").string())
                                  .c_str()),
                  0);
    }
    static void TearDownTestSuite() { fs::remove_all(folder_); }

    static void CutCopy(const fs::path& from, const fs::path& to, size_t size)
    {
        std::ifstream in(from, std::ios::binary);
        std::vector<char> bytes(size);
        in.read(bytes.data(), std::streamsize(size));
        std::ofstream(to, std::ios::binary).write(bytes.data(), std::streamsize(size));
    }

    struct Run {
        int status = -1;
        std::vector<std::string> lines;  // standard error's
    };

    // Where a run is stopped: nowhere, while it waits for the rest of a picture on standard
    // input, or while standard output, a full pipe, has no room for the picture written there.
    enum class StopWhile { Never, WaitingForInput, WritingOutput };

    // Runs the inputs into `out` in the format on `jobs` threads, as the command does: a lone
    // picture with a thread to spare has its sink take the rows on a second thread.
    static Run RunInto(const std::vector<std::string>& inputs, const fs::path& out, ImageFormat format, bool strict,
                       int jobs = 2)
    {
        BatchJobs planned;
        planned.outputFolder = out.string();
        for (const std::string& input : inputs)
            planned.jobs.push_back({(folder_ / "in" / input).string(), OutputOf(out, input, format).string(), out.string()});
        return RunJobsOf(planned, format, strict, jobs, StopWhile::Never);
    }

    // Runs the jobs, with standard error (and the standard stream that `stopWhile` names) in a
    // pipe of the test's own.
    static Run RunJobsOf(const BatchJobs& planned, ImageFormat format, bool strict, int jobs, StopWhile stopWhile)
    {
        RunSettings settings;
        settings.convert = {BuildTintTable(5, 16), format, std::nullopt, false, false, strict};
        settings.jobs = jobs;
        Run run;
        int errors[2], stream[2];
        EXPECT_EQ(pipe(errors), 0);
        EXPECT_EQ(pipe(stream), 0);
        std::thread reader([&] { run.lines = Lines(errors[0]); });
        StopRequest stop;
        std::atomic<bool> finished = false;
        std::thread stopper;
        const int streamFd = stopWhile == StopWhile::WritingOutput ? STDOUT_FILENO : STDIN_FILENO;
        std::fflush(nullptr);
        const int savedErrors = dup(STDERR_FILENO), savedStream = dup(streamFd);
        dup2(errors[1], STDERR_FILENO);
        close(errors[1]);
        if (stopWhile == StopWhile::WaitingForInput) {
            dup2(stream[0], STDIN_FILENO);
            stopper = std::thread([&] {
                StopOnceRead(stream[1], stop);
                Rescue(finished, [&] { close(std::exchange(stream[1], -1)); });
            });
        } else if (stopWhile == StopWhile::WritingOutput) {
            EXPECT_EQ(fcntl(stream[1], F_SETPIPE_SZ, 4096), 4096);
            dup2(stream[1], STDOUT_FILENO);
            stopper = std::thread([&] {
                StopOnceFull(stream[0], stop);
                Rescue(finished, [&] { Drain(stream[0], finished); });
            });
        }
        run.status = RunJobs(planned, settings, stop);
        finished = true;
        std::fflush(nullptr);
        dup2(savedErrors, STDERR_FILENO);
        dup2(savedStream, streamFd);
        close(savedErrors);
        close(savedStream);
        if (stopper.joinable())
            stopper.join();
        close(stream[0]);
        if (stream[1] >= 0)
            close(stream[1]);
        reader.join();
        return run;
    }

    // The lines that come through the pipe until its end. libjxl's Debian build prints its own
    // diagnostics of damaged files, which are not the command's lines.
    static std::vector<std::string> Lines(int fd)
    {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
            text.append(buffer, size_t(n));
        close(fd);
        std::vector<std::string> lines;
        for (size_t from = 0, end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
            if (text.compare(from, 10, "./lib/jxl/") != 0)
                lines.push_back(text.substr(from, end - from));
        return lines;
    }

    // Gives the run the first half of a picture on standard input and stops it once it has
    // read them, while it waits for the rest.
    static void StopOnceRead(int input, StopRequest& stop)
    {
        std::ifstream file(folder_ / "in/good1.png", std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
        EXPECT_EQ(write(input, bytes.data(), bytes.size() / 2), ssize_t(bytes.size() / 2));
        WaitFor([&] { return Pending(STDIN_FILENO) == 0; });
        stop.Set();
    }

    // Stops the run once the pipe of its standard output is full.
    static void StopOnceFull(int output, StopRequest& stop)
    {
        WaitFor([&] { return Pending(output) >= fcntl(output, F_GETPIPE_SZ); });
        stop.Set();
    }

    // A run that does not heed the stop is ended as it would end without one, standard input
    // closed or standard output read, so that the test fails on its outcome instead of waiting.
    static void Rescue(const std::atomic<bool>& finished, const std::function<void()>& end)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        WaitFor([&] { return finished || std::chrono::steady_clock::now() > deadline; });
        if (!finished)
            end();
    }

    static void Drain(int fd, const std::atomic<bool>& finished)
    {
        char buffer[4096];
        for (pollfd readable{fd, POLLIN, 0}; !finished;)
            if (poll(&readable, 1, 10) > 0 && read(fd, buffer, sizeof buffer) < 0)
                return;
    }

    static int Pending(int fd)
    {
        int bytes = 0;
        return ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : -1;
    }

    static void WaitFor(const std::function<bool()>& condition)
    {
        while (!condition())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    static fs::path OutputOf(const fs::path& out, const std::string& input, ImageFormat format)
    {
        return out / (fs::path(input).stem().string() + "." + OutputExtension(format));
    }

    // The output holds the whole picture: it reads back without a failure or a warning.
    static void ExpectWhole(const fs::path& output)
    {
        SCOPED_TRACE(output.string());
        try {
            std::unique_ptr<RowSource> source = OpenPicture(output.string());
            int rows = 0;
            source->Read([&](const RowBand& band) { return rows += band.to - band.from, true; }, {});
            EXPECT_EQ(rows, source->Shape().height);
            EXPECT_EQ(source->Warning(), "");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }

    static std::set<std::string> Entries(const fs::path& out)
    {
        std::set<std::string> names;
        if (fs::exists(out))
            for (const fs::directory_entry& entry : fs::directory_iterator(out))
                names.insert(entry.path().filename().string());
        return names;
    }

    // A run stopped while it waits for standard input, and one stopped while a picture of each
    // format read waits for room in standard output: status 130, no line but the summary, and
    // nothing written.
    static void ExpectStopped(ImageFormat format)
    {
        std::vector<std::pair<std::string, StopWhile>> cases = {{"-", StopWhile::WaitingForInput}};
        for (const auto& [read, maker] : kMakers)
            cases.emplace_back((folder_ / "in" / (std::string("whole.") + OutputExtension(read))).string(), StopWhile::WritingOutput);
        for (const auto& [input, stopWhile] : cases) {
            SCOPED_TRACE(input + " stopped, to " + FormatName(format));
            BatchJobs planned;
            planned.jobs.push_back({input, stopWhile == StopWhile::WritingOutput ? "-" : (folder_ / "stopped.out").string(), ""});
            const Run run = RunJobsOf(planned, format, false, 2, stopWhile);
            EXPECT_EQ(run.status, kStoppedStatus);
            EXPECT_EQ(run.lines, std::vector{Summary(0, 0, 0)});
            EXPECT_FALSE(fs::exists(folder_ / "stopped.out"));
        }
    }

    static fs::path folder_;
    static std::vector<DamagedInput> inputs_;
};

fs::path DamagedRunsTest::folder_;
std::vector<DamagedInput> DamagedRunsTest::inputs_;

TEST_F(DamagedRunsTest, EachDamagedPictureIsOneLineAndTheRestIsWritten)
{
    int count = 0;
    for (const ImageFormat format : kWritten) {
        for (const bool strict : {false, true}) {
            const std::string mode = std::string(" to ") + FormatName(format) + (strict ? " with --strict" : "");
            std::vector<std::string> all = {"good1.png", "good2.jpg"};
            int failing = 0;
            for (const DamagedInput& input : inputs_) {
                SCOPED_TRACE(input.name + mode + ", alone");
                const bool fails = strict || input.damage == Damage::Fails;
                const fs::path out = folder_ / ("out" + std::to_string(count++));
                const Run run = RunInto({input.name}, out, format, strict);
                EXPECT_EQ(run.status, fails ? 1 : 0);
                ASSERT_EQ(run.lines.size(), 2u) << ::testing::PrintToString(run.lines);
                const std::string named = (folder_ / "in" / input.name).string() + ": ";
                EXPECT_EQ(run.lines[0].rfind(named + (fails ? "" : "warning: "), 0), 0u) << run.lines[0];
                EXPECT_EQ(run.lines[0].find("warning: "), fails ? std::string::npos : named.size()) << run.lines[0];
                EXPECT_EQ(run.lines[1], Summary(fails ? 0 : 1, fails ? 1 : 0, fails ? 0 : 1));
                const std::set<std::string> written = Entries(out);
                if (fails)
                    EXPECT_TRUE(written.empty()) << ::testing::PrintToString(written);
                else
                    EXPECT_EQ(written, std::set{OutputOf(out, input.name, format).filename().string()});
                all.push_back(input.name);
                failing += fails;
            }
            SCOPED_TRACE("the whole folder" + mode);
            const fs::path out = folder_ / ("out" + std::to_string(count++));
            const Run run = RunInto(all, out, format, strict);
            EXPECT_EQ(run.status, 1);
            ASSERT_EQ(run.lines.size(), inputs_.size() + 1) << ::testing::PrintToString(run.lines);
            const int warned = int(inputs_.size()) - failing;
            EXPECT_EQ(run.lines.back(), Summary(2 + warned, failing, warned));
            std::set<std::string> expected;
            for (const std::string& input : all)
                if (input.starts_with("good") || (!strict && input.ends_with(".bmp")) || (!strict && input.ends_with(".jpg")))
                    expected.insert(OutputOf(out, input, format).filename().string());
            EXPECT_EQ(Entries(out), expected);
            ExpectWhole(OutputOf(out, "good1.png", format));
            ExpectWhole(OutputOf(out, "good2.jpg", format));
        }
        ExpectStopped(format);
    }
}


}  // namespace
