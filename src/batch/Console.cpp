#include "Console.h"

#include <cmath>

Console::Console(int totalFiles, bool showProgress) : total_(totalFiles), showProgress_(showProgress) {}

void Console::Line(const std::string& text)
{
    std::lock_guard lock(mutex_);
    ClearLocked();
    std::fprintf(stderr, "%s\n", text.c_str());
    DrawLocked();
}

void Console::Done(double megapixels)
{
    std::lock_guard lock(mutex_);
    ++done_;
    megapixels_ += megapixels;
}

void Console::Progress()
{
    std::lock_guard lock(mutex_);
    DrawLocked();
}

void Console::Finish()
{
    std::lock_guard lock(mutex_);
    ClearLocked();
    finished_ = true;
}

void Console::DrawLocked()
{
    if (!showProgress_ || finished_)
        return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::string left = "--:--";
    if (done_ > 0) {
        const int remaining = int(std::lround(seconds / done_ * (total_ - done_)));
        left = std::to_string(remaining / 60) + ":" + (remaining % 60 < 10 ? "0" : "") + std::to_string(remaining % 60);
    }
    std::fprintf(stderr, "\r%d/%d files  %.1f MP/s  %s left\033[K", done_, total_,
                 seconds > 0 ? megapixels_ / seconds : 0.0, left.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void Console::ClearLocked()
{
    if (drawn_)
        std::fprintf(stderr, "\r\033[K");
    drawn_ = false;
}
