/*
 * Keeps the workers' writes to standard error from interleaving by taking one mutex for each call.
 * Line erases the progress line, prints its text, then redraws the progress line below it. Done
 * only counts, so the progress line changes on the next Line or Progress call, and Finish stops
 * any further drawing.
 */
#include "Console.h"

#include "Format.h"
#include "Translation.h"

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
        // Seconds per finished file times files left: 30 s for 3 of 10 files gives 70 s, shown as
        // "1:10".
        const int remaining = int(std::lround(seconds / done_ * (total_ - done_)));
        left = std::to_string(remaining / 60) + ":" + (remaining % 60 < 10 ? "0" : "") + std::to_string(remaining % 60);
    }
    char speed[32];
    std::snprintf(speed, sizeof speed, "%.1f", seconds > 0 ? megapixels_ / seconds : 0.0);
    const std::string line = Format(Tr("%d/%d files  %s MP/s  %s left"),
                                    {std::to_string(done_), std::to_string(total_), speed, left});
    // The carriage return rewrites the line in place, and the erase-to-end code clears what a
    // longer earlier line left behind.
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void Console::ClearLocked()
{
    // Erases only a line actually drawn, so a run without progress gets no stray escape codes.
    if (drawn_)
        std::fprintf(stderr, "\r\033[K");
    drawn_ = false;
}
