/*
 * Runs BandReaders on several threads at once, each thread taking every threads-th band, and
 * gathers what they meet in one Outcome under a mutex. A failure and a warning are kept only for
 * the lowest band that met one, so the result does not depend on which thread finished first. A
 * failure keeps every thread from starting bands after it.
 */
#include "BandsAtOnce.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What the threads met, kept for the first band that met it.
class Outcome {
public:
    bool Wanted(int band)
    {
        std::lock_guard lock(mutex_);
        // Bands below the first failed one are still read, so a failure there can still replace
        // the one kept.
        return !stopped_ && band < failedBand_;
    }
    void Stop()
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    void Failed(int band, std::exception_ptr failure)
    {
        std::lock_guard lock(mutex_);
        if (band < failedBand_)
            failedBand_ = band, failure_ = std::move(failure);
    }
    void Warned(int band, std::string warning)
    {
        std::lock_guard lock(mutex_);
        if (band < warnedBand_)
            warnedBand_ = band, warning_ = std::move(warning);
    }
    std::string Result() const
    {
        if (failure_)
            std::rethrow_exception(failure_);
        return warning_;
    }

private:
    std::mutex mutex_;
    bool stopped_ = false;
    int failedBand_ = INT_MAX, warnedBand_ = INT_MAX;
    std::exception_ptr failure_;
    std::string warning_;
};

void ReadEvery(int first, int step, int bands, const BandReader& read, Outcome& outcome)
{
    for (int band = first; band < bands && outcome.Wanted(band); band += step) {
        std::string warning;
        try {
            if (!read(band, warning))
                outcome.Stop();
        } catch (...) {
            outcome.Failed(band, std::current_exception());
        }
        if (!warning.empty())
            outcome.Warned(band, std::move(warning));
    }
}

}  // namespace

std::string ReadBandsAtOnce(int bands, int threads, const BandReaderMaker& makeReader)
{
    // At least one thread, and no more than there are bands; with zero bands the single thread
    // reads nothing.
    threads = std::clamp(threads, 1, std::max(bands, 1));
    std::vector<BandReader> readers;
    for (int t = 0; t < threads; ++t)
        readers.push_back(makeReader(t));
    Outcome outcome;
    std::vector<std::jthread> others;
    for (int t = 1; t < threads; ++t)
        others.emplace_back([&, t] { ReadEvery(t, threads, bands, readers[size_t(t)], outcome); });
    ReadEvery(0, threads, bands, readers[0], outcome);
    // Joining every thread before Result means Outcome is no longer written while it is read.
    others.clear();  // joins them
    return outcome.Result();
}
