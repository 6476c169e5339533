// One pointer move of a drag on the colour plane with a 24-megapixel picture open: the mouse
// event through the toolkit to ImageGradeMouseMove (mapping, UpdateTint with both scroll
// bars' change handlers) and the synchronous repaint of the whole window in the new colour,
// on Qt's offscreen platform, at the scale QT_SCALE_FACTOR asks for. The reference, timed in
// the same iterations in alternating order, is the repaint of the whole window alone.
// `move_ms` (median wall time) is the budget's figure, at most 2 ms, `budget_ratio` the move
// against that budget, `move_cpu_ms` the median processor time of this thread; `wall_ratio`
// and `cpu_ratio` compare the move with the repaint alone.
#include "main_window_bench.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

TFormMain& Window()
{
    static TFormMain& form = []() -> TFormMain& {
        TFormMain& f = bench::StartMainWindow(bench::TempFolder());
        bench::LoadNoisePicture(f);
        bench::ShowExposed(f);
        return f;
    }();
    return form;
}

void SendMouse(QWidget* plane, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, plane->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(plane, &event);
}

void BM_PointerMove(benchmark::State& state)
{
    TFormMain& form = Window();
    QWidget* plane = form.ImageGrade->Widget();
    QWidget* window = plane->window();
    window->repaint();
    SendMouse(plane, QEvent::MouseButtonPress, {180, 150}, Qt::LeftButton);

    struct Counter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override { if (e->type() == QEvent::Paint) ++paints; return false; }
    } counter;
    plane->installEventFilter(&counter);
    form.ImagePicture->Widget()->installEventFilter(&counter);
    bench::Timing repaint, move;
    const auto repaintRun = [&] { window->repaint(); };
    int step = 0;
    const auto moveRun = [&] {
        // Across the plane and back, so that every move changes both values of the tint.
        const QPoint at(20 + (step * 37) % 320, 20 + (step * 23) % 260);
        ++step;
        SendMouse(plane, QEvent::MouseMove, at, Qt::LeftButton);
        window->repaint();
    };
    bench::TimeInTurns(state, move, moveRun, repaint, repaintRun);
    if (!form.Dragging()) state.SkipWithError("the press started no drag");
    SendMouse(plane, QEvent::MouseButtonRelease, {180, 150}, Qt::NoButton);

    bench::Report(state, "move", move, "repaint", repaint);
    state.counters["move_cpu_ms"] = 1000 * bench::Median(move.thread);
    state.counters["budget_ratio"] = 1000 * bench::Median(move.wall) / 2.0;
}

}  // namespace

BENCHMARK(BM_PointerMove)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
