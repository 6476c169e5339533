// tintara-batch, the whole process from start to exit, against references run side by side in
// the same run, each pair back to back so that the median ratio shrugs off a busy machine:
//
//   single   one 24-megapixel 4:2:0 JPEG to a 24-bit bitmap file, against
//            `djpeg -ppm -dct int -outfile /dev/null` of the same file (decoding alone is the
//            floor); goal at most 0.7 on two quiet processors.
//   tools    the same picture with GraphicsMagick, vips and ImageMagick doing their nearest
//            equivalent (greyscale by luma, then a tint, a 24-bit bitmap file); `speedup` is the
//            fastest tool's time over tintara-batch's, goal at least 4.
//   jobs     50 pictures of 2 megapixels with -j 2 against -j 1; goal at least 1.8 on 2 cores.
//   before   given another build of tintara-batch (say, of the previous version): the single
//            picture with this one against that one, then again while another process keeps
//            one processor busy, so that only one is free.
//
// Wall time is what the goals speak of; processor time (user and system of the process and its
// threads, from wait4) is printed beside it. Outputs go to the folder of the inputs, on the
// same disk. Usage: batch_bench [runs] [other tintara-batch]  (default 7 runs)
#include "BenchFiles.h"
#include "JpegImage.h"
#include "WholeProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace {

namespace fs = std::filesystem;
using namespace bench;

std::vector<uint8_t> PhotoJpeg(int width, int height) { return EncodeJpeg(PhotoBitmap(width, height), 90); }

// Keeps one processor busy in another process, in a session of its own as another user's
// program would be, until killed.
pid_t StartBusyProcess()
{
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        volatile unsigned long n = 0;
        for (;;)
            n = n + 1;
    }
    return pid;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    const std::string batch = TINTARA_BATCH_EXE;
    const fs::path folder = fs::temp_directory_path() / ("tintara-batch-bench-" + std::to_string(getpid()));
    fs::create_directories(folder / "many");
    PrintProcessor();
    std::printf("runs: %d, folder: %s\n\n", runs, folder.c_str());

    const std::string big = (folder / "big.jpg").string(), out = (folder / "big.bmp").string();
    Write(big, PhotoJpeg(6000, 4000));
    const std::vector<uint8_t> small = PhotoJpeg(1632, 1224);
    for (int i = 0; i < 50; ++i) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12's false overlap in std::string (GCC PR 105329)
        Write(folder / "many" / ("p" + std::to_string(i) + ".jpg"), small);
#pragma GCC diagnostic pop
    }

    Times single, djpeg;
    for (int i = 0; i < runs; ++i) {
        Run({"djpeg", "-ppm", "-dct", "int", "-outfile", "/dev/null", big}, djpeg);
        fs::remove(out);  // a fresh output, as djpeg's: replacing an old file costs its removal
        Run({batch, "-q", "-t", "-22,16", "-o", out, big}, single);
    }
    Print("single: 24 MP JPEG to BMP vs djpeg", single, djpeg, "goal <= 0.7");

    if (argc > 2) {
        const std::string other = argv[2];
        const auto compare = [&](const char* what, const char* goal) {
            // In alternating order, so that neither always finds the other's output just written.
            Times ours, theirs;
            for (int i = 0; i < 2 * runs; ++i) {
                const bool theirTurn = (i % 2 == 0) == (i / 2 % 2 == 0);
                fs::remove(out);
                Run({theirTurn ? other : batch, "-q", "-t", "-22,16", "-o", out, big}, theirTurn ? theirs : ours);
            }
            Print(what, ours, theirs, goal);
        };
        compare("before: this build vs the other", "");
        const pid_t busy = StartBusyProcess();
        compare("before, one processor busy: this vs other", "goal <= 1.05");
        kill(busy, SIGKILL);
        waitpid(busy, nullptr, 0);
    }

    // Greyscale by luma and the suntan tint (214, 188, 153 at Y = 192), as each tool says it.
    const std::string matrix = (folder / "suntan.mat").string();
    std::ofstream(matrix) << "3 3\n0.333 0.655 0.127\n0.293 0.574 0.111\n0.239 0.468 0.091\n";
    const std::vector<std::pair<const char*, std::vector<std::string>>> tools = {
        {"GraphicsMagick", {"gm", "convert", big, "-colorspace", "GRAY", "-fill", "#D6BC99", "-colorize", "40", "-type",
                            "TrueColor", "BMP3:" + (folder / "gm.bmp").string()}},
        {"vips", {"vips", "recomb", big, (folder / "vips.bmp").string(), matrix}},
        {"ImageMagick", {"convert", big, "-colorspace", "Gray", "-fill", "rgb(214,188,153)", "-tint", "100", "-type",
                         "TrueColor", "BMP3:" + (folder / "im.bmp").string()}},
    };
    double speedup = 0;  // over the fastest tool: the least of the side-by-side ratios
    for (const auto& [name, command] : tools) {
        Times tool, ours;
        for (int i = 0; i < std::max(1, runs / 2); ++i) {
            for (const char* output : {"gm.bmp", "vips.bmp", "im.bmp"})
                fs::remove(folder / output);
            if (!Run(command, tool)) {
                std::printf("%s: not run (is it installed?)\n", name);
                tool = {};
                break;
            }
            fs::remove(out);
            Run({batch, "-q", "-t", "-22,16", "-o", out, big}, ours);
        }
        if (tool.wall.empty())
            continue;
        Print((std::string("tools: tintara-batch vs ") + name).c_str(), ours, tool, "");
        const double ratio = bench::MedianRatio(tool.wall, ours.wall);
        speedup = speedup == 0 ? ratio : std::min(speedup, ratio);
    }
    if (speedup > 0)
        std::printf("tools: speedup over the fastest tool: %.2f (goal >= 4)\n", speedup);

    Times one, two;
    for (int i = 0; i < std::max(1, runs / 2); ++i) {
        fs::remove_all(folder / "out");
        Run({batch, "-q", "-j", "1", "-t", "-22,16", "-d", (folder / "out").string(), (folder / "many").string()}, one);
        fs::remove_all(folder / "out");
        Run({batch, "-q", "-j", "2", "-t", "-22,16", "-d", (folder / "out").string(), (folder / "many").string()}, two);
    }
    Print("jobs: 50 x 2 MP, -j 2 vs -j 1", two, one, "");
    std::printf("jobs: speedup of -j 2 over -j 1: %.2f (goal >= 1.8)\n", bench::MedianRatio(one.wall, two.wall));

    fs::remove_all(folder);
}
