// The convert button on a 24-megapixel 24-bit picture (6000 x 4000): the whole
// SpeedButtonChangeClick of the real main window (the fresh preview copy from the source, the
// tint table, the preview's new pixel memory and the rewrite of every pixel) against a memcpy
// of the same 72 MB between two buffers already in memory, both timed in every iteration in
// alternating order. `ratio` compares processor time of this thread, `wall_ratio` wall time.
// BM_ConvertHidden has the window hidden, so the closing repaint draws nothing (the conversion
// without the repaint); BM_ConvertShown shows it, so the repaint scales the picture into the
// preview panel on Qt's offscreen platform as it would on a screen.
#include "main_window_bench.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

TFormMain& Window()
{
    static TFormMain& form = [] () -> TFormMain& {
        TFormMain& f = bench::StartMainWindow(bench::TempFolder());
        bench::LoadNoisePicture(f);
        return f;
    }();
    return form;
}

void Convert(benchmark::State& state, bool shown)
{
    TFormMain& form = Window();
    if (shown)
        form.Show();
    else
        form.Hide();
    std::vector<uint8_t> from(bench::kPictureBytes, 1), to(bench::kPictureBytes, 2);  // touched
    bench::Timing copy, convert;
    const auto memcpyRun = [&] {
        std::memcpy(to.data(), from.data(), bench::kPictureBytes);
        benchmark::ClobberMemory();
    };
    const auto convertRun = [&] {
        form.SpeedButtonChangeClick(nullptr);
        benchmark::DoNotOptimize(form.ImagePicture->Picture().Bitmap().ScanLine(0));
    };
    bool copyFirst = true;
    for (auto _ : state) {
        const double before = convert.wall;
        if (copyFirst) copy.Add(memcpyRun);
        convert.Add(convertRun);
        if (!copyFirst) copy.Add(memcpyRun);
        copyFirst = !copyFirst;
        state.SetIterationTime(convert.wall - before);
    }
    const double n = double(state.iterations());
    state.counters["memcpy_ms"] = 1000 * copy.wall / n;
    state.counters["convert_ms"] = 1000 * convert.wall / n;
    state.counters["ratio"] = convert.thread / copy.thread;
    state.counters["wall_ratio"] = convert.wall / copy.wall;
}

void BM_ConvertHidden(benchmark::State& state) { Convert(state, false); }
void BM_ConvertShown(benchmark::State& state) { Convert(state, true); }

}  // namespace

BENCHMARK(BM_ConvertHidden)->UseManualTime()->Iterations(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertShown)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
