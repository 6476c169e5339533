// The save button on a 24-megapixel 24-bit picture (6000 x 4000, a 72 MB file): the whole
// SpeedButtonSaveClick of the real main window (dialog answered at once) replacing an existing
// file, against writing the same number of bytes, already in memory, with plain write calls
// over an existing file in the same folder and flushing them to the disk (fsync). Both run in
// every iteration in alternating order. `wall_ratio` compares wall time, which is what the
// flush waits for; `cpu_ratio` compares processor time of this thread; each is the median of
// the per-iteration ratios.
#include "BmpWriter.h"
#include "main_window_bench.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace {

void PlainWrite(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    if (fd < 0 || done != bytes.size() || fsync(fd) != 0 || close(fd) != 0)
        std::abort();
}

void BM_Save(benchmark::State& state)
{
    TFormMain& form = bench::NoisePictureWindow();
    const std::string saved = bench::Folder() + "/saved.bmp", plain = bench::Folder() + "/plain.bmp";
    const bench::DialogAnswers answers("", saved);
    const std::vector<uint8_t> bytes = WriteBmp(form.ImagePicture->Picture().Bitmap());
    PlainWrite(plain, bytes);
    form.SpeedButtonSaveClick(nullptr);
    if (std::filesystem::file_size(saved) != bytes.size())
        std::abort();

    bench::Timing reference, save;
    const auto plainRun = [&] { PlainWrite(plain, bytes); };
    const auto saveRun = [&] { form.SpeedButtonSaveClick(nullptr); };
    bench::TimeInTurns(state, save, saveRun, reference, plainRun);
    bench::Report(state, "save", save, "write", reference);
    std::filesystem::remove_all(bench::Folder());
}

}  // namespace

BENCHMARK(BM_Save)->UseManualTime()->Iterations(24)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
