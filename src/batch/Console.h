#pragma once
// Standard error shared by the workers: whole lines (failures, -v lines) and, on a terminal,
// one progress line kept below them and rewritten in place.
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

class Console {
public:
    // showProgress: draw the progress line (standard error is a terminal and -q is not given).
    Console(int totalFiles, bool showProgress);

    // Prints a line above the progress line.
    void Line(const std::string& text);
    // A file is done (written or failed), with its megapixels.
    void Done(double megapixels);
    // Redraws the progress line: files done of total, megapixels a second, time left.
    void Progress();
    // Removes the progress line for good: lines printed afterwards stand alone.
    void Finish();

private:
    void DrawLocked();
    void ClearLocked();

    std::mutex mutex_;
    const int total_;
    const bool showProgress_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    int done_ = 0;
    double megapixels_ = 0;
    bool drawn_ = false;
    bool finished_ = false;
};
