// One step of dragging the main window's border with a 24-megapixel picture open: SetBounds to
// a size 16 pixels larger or smaller, which runs FormResize (the layout and FitPicture), and the
// synchronous repaint of the whole window, which draws the preview scaled anew to its panel and
// the colour plane stretched to its new height, both at the screen's device pixels. Qt's
// offscreen platform gets a screen of 3840 x 2400 device pixels, so that the window can grow at
// the scale QT_SCALE_FACTOR asks for. The reference, timed in the same iterations in
// alternating order, is the repaint of the whole window alone at an unchanged size.
// `resize_ms` (median wall time) is the budget's figure, at most 50 ms, `budget_ratio` the
// resize against that budget; `resize_cpu_ms` is the median processor time of this thread and
// `resize_process_cpu_ms` of all threads (the preview's scaling shares a large picture out to
// a thread per processor), which a busy machine does not inflate as it does the wall time;
// `wall_ratio` and `cpu_ratio` compare the resize with the repaint alone.
#include "main_window_bench.h"

#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Qt's offscreen platform on one large screen, unless the platform is chosen from outside.
void UseLargeOffscreenScreen()
{
    const std::string config = bench::Folder() + "/screen.json";
    std::ofstream(config) << R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 3840, "height": 2400,)"
                             R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 0);
}

TFormMain& Window()
{
    static TFormMain& form = []() -> TFormMain& {
        UseLargeOffscreenScreen();
        TFormMain& f = bench::StartMainWindow(bench::Folder());
        bench::LoadNoisePicture(f);
        f.SetBounds(0, 0, 800, 600);
        bench::ShowExposed(f);
        return f;
    }();
    return form;
}

void BM_ResizeRepaint(benchmark::State& state)
{
    TFormMain& form = Window();
    QWidget* window = form.ClientWidget();
    window->repaint();
    bench::Timing repaint, resize;
    int step = 0;
    const auto repaintRun = [&] { window->repaint(); };
    const auto resizeRun = [&] {
        const int grow = (step++ % 2) ? 0 : 16;
        form.SetBounds(form.Left(), form.Top(), 800 + grow, 600 + grow);
        window->repaint();
    };
    bench::TimeInTurns(state, resize, resizeRun, repaint, repaintRun);
    if (form.Width() < 800) state.SkipWithError("the window could not grow to 800 x 600");
    bench::Report(state, "resize", resize, "repaint", repaint);
    state.counters["budget_ratio"] = 1000 * bench::Median(resize.wall) / 50.0;
    state.counters["resize_cpu_ms"] = 1000 * bench::Median(resize.thread);
    state.counters["resize_process_cpu_ms"] = 1000 * bench::Median(resize.process);
    state.counters["device_pixel_ratio"] = window->devicePixelRatioF();
}

}  // namespace

BENCHMARK(BM_ResizeRepaint)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
