// tintara-batch's darkroom toning, the whole process from start to exit, each against the one
// tint in the same run, the two in turns so that the median ratio shrugs off a busy machine:
//
//   split   one 24-megapixel JPEG to a 24-bit bitmap file with a split tone and neutral ends,
//           against the same with -t; goal at most 1.02 (the curve's table is built once).
//   sheet   a 5 x 5 ring-around sheet of that photo as PNG, against toning it once into a
//           bitmap file; goal at most 2.
//
// Usage: toning_bench [runs]  (default 7 runs)
#include "BenchFiles.h"
#include "JpegImage.h"
#include "WholeProcess.h"

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace bench;

// Runs the two commands `runs` times each, taking turns at going first.
void InTurns(int runs, const std::vector<std::string>& measured, const std::vector<std::string>& reference,
             const std::vector<fs::path>& outputs, Times& measuredTimes, Times& referenceTimes)
{
    for (int i = 0; i < 2 * runs; ++i) {
        for (const fs::path& output : outputs)
            fs::remove(output);  // fresh outputs: replacing an old file costs its removal
        const bool measuredTurn = (i % 2 == 0) == (i / 2 % 2 == 0);
        Run(measuredTurn ? measured : reference, measuredTurn ? measuredTimes : referenceTimes);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    const std::string batch = TINTARA_BATCH_EXE;
    const fs::path folder = fs::temp_directory_path() / ("tintara-toning-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    PrintProcessor();
    std::printf("runs: %d, folder: %s\n\n", runs, folder.c_str());

    const std::string big = (folder / "big.jpg").string(), out = (folder / "big.bmp").string();
    const std::string sheet = (folder / "sheet.png").string();
    Write(big, EncodeJpeg(PhotoBitmap(6000, 4000), 90));
    const std::vector<std::string> oneTint = {batch, "-q", "-t", "-22,16", "-o", out, big};

    Times split, tint;
    InTurns(runs, {batch, "-q", "--shadows", "-10,-20", "--highlights", "suntan", "--balance", "20", "--neutral-ends", "-o",
                   out, big},
            oneTint, {out}, split, tint);
    Print("split: 24 MP JPEG to BMP, split vs -t", split, tint, "goal <= 1.02");

    Times ringAround, toned;
    InTurns(runs, {batch, "-q", "-t", "-22,16", "--ring-around", sheet, big}, oneTint, {out, sheet}, ringAround, toned);
    Print("sheet: 5 x 5 PNG sheet vs -t to BMP", ringAround, toned, "goal <= 2");

    fs::remove_all(folder);
}
