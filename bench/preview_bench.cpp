// Repainting the preview of a 24-megapixel picture (6000 x 4000, 24 bits) stretched into a
// 400 x 500 image control, against the same repaint of a plain widget that draws a ready
// 400 x 500 picture, and against a bare QPainter drawImage of a 400 x 500 picture into a
// 400 x 500 image. Each iteration times the three one after the other, in rotating order, so
// that they run under the same machine load; `ratio` and `draw_ratio` compare the medians of
// wall time. The goal is a preview repaint under 2 ms: the control keeps its scaled copy, so a
// repaint is the plain repaint plus a check of what the copy was made from. `rescale_ms` is
// the one-off cost of making the scaled copy (after opening, resizing or converting), and
// `rescale_ratio` compares it with Qt's own smooth scaling of the whole picture.
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "BitmapImage.h"
#include "Image.h"

#include "Timing.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 6000, kHeight = 4000;
const QSize kPanel(400, 500);

double Time(const std::function<void()>& fn)
{
    const double start = bench::WallSeconds();
    fn();
    return bench::WallSeconds() - start;
}

// A photo-sized picture with a gradient in every row.
TBitmap Photo()
{
    TBitmap bitmap(kWidth, kHeight, 24);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            row[3 * x] = uint8_t(x * 255 / kWidth);
            row[3 * x + 1] = uint8_t(y * 255 / kHeight);
            row[3 * x + 2] = uint8_t((x + y) & 0xFF);
        }
    }
    return bitmap;
}

// The reference repaint: a widget that draws a picture made beforehand at its size.
class PlainWidget : public QWidget {
public:
    PlainWidget(QWidget* parent, QImage image) : QWidget(parent), image_(std::move(image)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, image_);
    }

private:
    QImage image_;
};

void BM_PreviewRepaint(benchmark::State& state)
{
    QWidget window;
    window.resize(2 * kPanel.width() + 20, kPanel.height() + 20);
    TImage image(&window);
    image.SetStretch(true);
    image.SetBounds(0, 0, kPanel.width(), kPanel.height());
    const TBitmap photo = Photo();
    image.Picture().Bitmap() = photo;  // shares the pixels
    QImage ready(kPanel, QImage::Format_RGB32);
    ready.fill(Qt::darkCyan);
    PlainWidget plain(&window, ready);
    plain.setGeometry(kPanel.width() + 10, 0, kPanel.width(), kPanel.height());
    window.show();
    QApplication::processEvents();

    std::vector<double> rescale, qtRescale;
    for (int i = 0; i < 3; ++i) {
        rescale.push_back(Time([&] { image.Repaint(); }));  // drops the copy
        qtRescale.push_back(Time([&] {
            benchmark::DoNotOptimize(ToQImage(photo).scaled(kPanel, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }));
    }

    QImage target(kPanel, QImage::Format_RGB32);
    const std::function<void()> sides[3] = {
        [&] { image.Widget()->repaint(); },
        [&] { plain.repaint(); },
        [&] {
            QPainter painter(&target);
            painter.drawImage(0, 0, ready);
        },
    };
    std::vector<double> samples[3];
    int first = 0;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            const int side = (first + k) % 3;
            const double seconds = Time(sides[side]);
            samples[side].push_back(seconds);
            if (side == 0) state.SetIterationTime(seconds);
        }
        first = (first + 1) % 3;
    }
    state.counters["preview_ms"] = 1000 * bench::Median(samples[0]);
    state.counters["plain_ms"] = 1000 * bench::Median(samples[1]);
    state.counters["draw_ms"] = 1000 * bench::Median(samples[2]);
    state.counters["ratio"] = bench::Median(samples[0]) / bench::Median(samples[1]);
    state.counters["draw_ratio"] = bench::Median(samples[0]) / bench::Median(samples[2]);
    state.counters["rescale_ms"] = 1000 * bench::Median(rescale);
    state.counters["rescale_ratio"] = bench::Median(rescale) / bench::Median(qtRescale);
}

}  // namespace

BENCHMARK(BM_PreviewRepaint)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
