// The convert button on a 24-megapixel 24-bit picture (6000 x 4000): the whole
// SpeedButtonChangeClick of the real main window (the fresh preview copy from the source, the
// tint table, the preview's new pixel memory and the rewrite of every pixel) against a memcpy
// of the same 72 MB between two buffers already in memory, both timed in every iteration in
// alternating order. `cpu_ratio` compares processor time of this thread, `wall_ratio` wall
// time, each the median of the per-iteration ratios.
// BM_ConvertHidden has the window hidden, so the closing repaint draws nothing (the conversion
// without the repaint); BM_ConvertShown shows it, so the repaint scales the picture into the
// preview panel on Qt's offscreen platform as it would on a screen.
#include "main_window_bench.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// Counts the paint events of the preview, to show whether the repaint drew anything.
class PaintCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

void Convert(benchmark::State& state, bool shown)
{
    TFormMain& form = bench::NoisePictureWindow();
    if (shown)
        form.Show();
    else
        form.Hide();
    QApplication::processEvents();  // the window is exposed (or gone) before timing starts
    PaintCounter paints;
    form.ImagePicture->Widget()->installEventFilter(&paints);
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
    bench::TimeInTurns(state, convert, convertRun, copy, memcpyRun);
    bench::Report(state, "convert", convert, "memcpy", copy);
    state.counters["paints"] = double(paints.count) / double(state.iterations());
    form.ImagePicture->Widget()->removeEventFilter(&paints);
}

void BM_ConvertHidden(benchmark::State& state) { Convert(state, false); }
void BM_ConvertShown(benchmark::State& state) { Convert(state, true); }

}  // namespace

BENCHMARK(BM_ConvertHidden)->UseManualTime()->Iterations(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertShown)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(bench::Folder());  // the window's settings
    return 0;
}
