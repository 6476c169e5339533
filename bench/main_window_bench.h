#pragma once
// The real main window for the benchmarks of its handlers: Qt's offscreen platform, settings in
// a temporary folder, error boxes printed, and a 24-megapixel photo-sized picture as the source
// and preview, as an open would leave them.
#include "Application.h"
#include "Desktop.h"
#include "Dialogs.h"
#include "Timing.h"
#include "UnitAbout.h"
#include "UnitMain.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace bench {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr size_t kPictureBytes = size_t(kWidth) * 3 * kHeight;  // rows need no padding

// A temporary folder for the settings and the files written.
inline std::string TempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp ? tmp : "/tmp") + "/tintara-bench-XXXXXX";
    return mkdtemp(pattern.data());
}

inline TFormMain& StartMainWindow(const std::string& folder)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    Application->Initialize();
    Application->Title = "Tintara";
    Application->SetMessageBoxHandler(
        [](const std::string&, const std::string& text) { std::fprintf(stderr, "error box: %s\n", text.c_str()); });
    Application->CreateForm(FormMain);
    Application->CreateForm(FormAbout);
    return *FormMain;
}

// Random pixels as the source picture, and the preview a copy of it.
inline void LoadNoisePicture(TFormMain& form)
{
    TBitmap picture(kWidth, kHeight, 24);
    std::mt19937_64 random(1);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < kWidth * 3; x += 8) {
            const uint64_t bits = random();
            std::memcpy(row + x, &bits, 8);
        }
    }
    form.ImageSrc->Picture().Bitmap() = picture;
    form.ImagePicture->Picture().Assign(form.ImageSrc->Picture());
}

// The benchmark program's own folder for the window's settings and the files it writes.
inline const std::string& Folder()
{
    static const std::string folder = TempFolder();
    return folder;
}

// The main window with the noise picture open, made once for the whole program.
inline TFormMain& NoisePictureWindow()
{
    static TFormMain& form = []() -> TFormMain& {
        TFormMain& f = StartMainWindow(Folder());
        LoadNoisePicture(f);
        return f;
    }();
    return form;
}

// Shows the window, fits the preview into its panel as opening does, and waits until the
// platform has exposed the window, from when on it paints.
inline void ShowExposed(TFormMain& form)
{
    form.Show();
    form.FormResize(nullptr);
    const QWindow* window = form.ClientWidget()->window()->windowHandle();
    while (!window || !window->isExposed()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        window = form.ClientWidget()->window()->windowHandle();
    }
}

// Counters of one measured step against its reference: median times and ratios.
inline void Report(benchmark::State& state, const char* name, const Timing& measured, const char* referenceName,
                   const Timing& reference)
{
    state.counters[std::string(referenceName) + "_ms"] = 1000 * Median(reference.wall);
    state.counters[std::string(name) + "_ms"] = 1000 * Median(measured.wall);
    state.counters["wall_ratio"] = MedianRatio(measured.wall, reference.wall);
    state.counters["cpu_ratio"] = MedianRatio(measured.thread, reference.thread);
}

// Answers the open dialog with `open` and the save dialog with `save` while it lives.
class DialogAnswers : public TDesktop {
public:
    DialogAnswers(std::string open, std::string save) : open_(std::move(open)), save_(std::move(save))
    {
        Application->SetDesktop(this);
    }
    ~DialogAnswers() override { Application->SetDesktop(nullptr); }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;

    bool ExecutePictureDialog(TPictureDialog& dialog) override
    {
        dialog.FileName = dialog.DialogMode() == TPictureDialog::Mode::Open ? open_ : save_;
        return true;
    }

private:
    std::string open_;
    std::string save_;
};

}  // namespace bench
