// tintara-batch --keep-luminance, the whole process from start to exit, against
// `jpegtran -copy all` of the same 24-megapixel 4:2:0 JPEG file (a lossless copy through the same
// coefficient interface is the floor), each pair back to back in alternating order; goal at most
// 1.0. Usage: keep_luminance_bench [runs]  (default 7 runs)
#include "BenchFiles.h"
#include "JpegImage.h"
#include "WholeProcess.h"

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace bench;

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    const fs::path folder = fs::temp_directory_path() / ("tintara-keep-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    PrintProcessor();
    std::printf("runs: %d, folder: %s\n\n", runs, folder.c_str());
    const std::string big = (folder / "big.jpg").string();
    Write(big, EncodeJpeg(PhotoBitmap(6000, 4000), 90));
    const std::string ours = (folder / "ours.jpg").string(), theirs = (folder / "theirs.jpg").string();
    Times keep, jpegtran;
    for (int i = 0; i < runs; ++i) {
        fs::remove(ours);
        fs::remove(theirs);
        const auto runOurs = [&] { Run({TINTARA_BATCH_EXE, "-q", "--keep-luminance", "-t", "5,16", "-o", ours, big}, keep); };
        const auto runTheirs = [&] { Run({"jpegtran", "-copy", "all", "-outfile", theirs, big}, jpegtran); };
        if (i % 2 == 0) {
            runOurs();
            runTheirs();
        } else {
            runTheirs();
            runOurs();
        }
    }
    Print("24 MP JPEG --keep-luminance vs jpegtran", keep, jpegtran, "goal <= 1.0");
    fs::remove_all(folder);
}
