// Peak memory of the program's main road with a 24-megapixel JPEG (6000 x 4000, 72 MB decoded):
// the real main window, shown on Qt's offscreen platform, opens the file through its open
// button, converts it and saves it, each followed by the window's own painting. The reference
// is the decoded size, measured against the program's idle footprint in the same run: `ratio`
// = (peak resident size - idle resident size) / decoded size, with the peak read from VmHWM;
// the limit is 2.2. The peak after each step is shown too (`open_MB`, `convert_MB`, `save_MB`,
// above idle): after a conversion the source's decoded bitmap
// and the preview's own pixels are both alive.
#include "BenchFiles.h"
#include "main_window_bench.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// A resident-size line of /proc/self/status ("VmRSS", "VmHWM") in bytes.
double StatusBytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return 1024.0 * std::stod(line.substr(key.size() + 1));
    return 0;
}

// Makes the peak resident size start again from the current one.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A photo-sized JPEG with gradients and noise, written to `path`; its buffers are freed again
// before anything is measured.
void WritePhoto(const std::string& path)
{
    std::mt19937 random(1);
    bench::WriteJpeg(path, bench::kWidth, bench::kHeight, 3, [&](int y, uint8_t* row) {
        for (int x = 0; x < bench::kWidth; ++x) {
            const int noise = int(random() % 33) - 16;
            row[3 * x] = uint8_t(std::clamp(x * 200 / bench::kWidth + noise, 0, 255));
            row[3 * x + 1] = uint8_t(std::clamp(y * 180 / bench::kHeight + 30 + noise, 0, 255));
            row[3 * x + 2] = uint8_t(std::clamp((x + y) * 150 / (bench::kWidth + bench::kHeight) + noise, 0, 255));
        }
    });
}

void BM_PeakMemory(benchmark::State& state)
{
    const std::string folder = bench::TempFolder();
    TFormMain& form = bench::StartMainWindow(folder);
    form.Show();
    QApplication::processEvents();
    const std::string photo = folder + "/photo.jpg", saved = folder + "/saved.bmp";
    WritePhoto(photo);
    const bench::DialogAnswers answers(photo, saved);
    const double decoded = double(bench::kPictureBytes);
    for (auto _ : state) {
        const double idle = StatusBytes("VmRSS");
        ResetPeak();
        const auto step = [&](const char* name, TSpeedButton* button) {
            button->Click();
            QApplication::processEvents();
            state.counters[name] = (StatusBytes("VmHWM") - idle) / 1e6;
        };
        step("open_MB", form.SpeedButtonOpen);
        step("convert_MB", form.SpeedButtonChange);
        step("save_MB", form.SpeedButtonSave);
        state.counters["idle_MB"] = idle / 1e6;
        state.counters["decoded_MB"] = decoded / 1e6;
        state.counters["jpeg_MB"] = double(std::filesystem::file_size(photo)) / 1e6;  // kept by the source
        state.counters["ratio"] = (StatusBytes("VmHWM") - idle) / decoded;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
