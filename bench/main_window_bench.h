#pragma once
// The real main window for the benchmarks of its handlers: Qt's offscreen platform, settings in
// a temporary folder, error boxes printed, and a 24-megapixel photo-sized picture as the source
// and preview, as an open would leave them.
#include "UnitAbout.h"
#include "UnitMain.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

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

// Processor time of this thread (user and system): unlike the wall clock it does not count
// the time other programs on a busy machine take the processor away.
inline double ThreadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

inline double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs fn and adds its thread and wall time to the totals.
struct Timing {
    double thread = 0, wall = 0;
    template <typename Fn>
    void Add(Fn&& fn)
    {
        const double t = ThreadSeconds(), w = WallSeconds();
        fn();
        thread += ThreadSeconds() - t;
        wall += WallSeconds() - w;
    }
};

}  // namespace bench
