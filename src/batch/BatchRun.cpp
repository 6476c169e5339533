#include "BatchRun.h"

#include "Console.h"
#include "StreamedJpeg.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <thread>

namespace {

std::string Describe(const BatchJob& job, ConvertedSize size, double seconds)
{
    char text[96];
    std::snprintf(text, sizeof text, "  %dx%d  %.3f s", size.width, size.height, seconds);
    return job.input + " -> " + job.output + text;
}

// Takes the next job until none is left or the run stops.
class Worker {
public:
    Worker(const std::vector<BatchJob>& jobs, const RunSettings& settings, const std::atomic<bool>& stop,
           std::atomic<size_t>& next, std::atomic<int>& busy, std::atomic<bool>& failed, Console& console)
        : jobs_(jobs), settings_(settings), stop_(stop), next_(next), busy_(busy), failed_(failed), console_(console)
    {
    }

    void operator()()
    {
        ++busy_;
        for (size_t i = next_++; i < jobs_.size() && !stop_; i = next_++)
            Convert(jobs_[i]);
        --busy_;
    }

private:
    // -j N lets N threads convert. A picture may use more than its own thread only when some
    // of them would otherwise idle: no picture is left waiting and fewer than N are being
    // converted.
    JpegProcessors Processors() const
    {
        const bool spare = next_ >= jobs_.size() && busy_ < settings_.jobs;
        return spare ? JpegProcessors::Spare : JpegProcessors::One;
    }

    void Convert(const BatchJob& job)
    {
        const auto start = std::chrono::steady_clock::now();
        try {
            const ConvertedSize size = ConvertFile(job, settings_.convert, Processors(), stop_);
            console_.Done(double(size.width) * size.height / 1e6);
            if (settings_.verbose)
                console_.Line(Describe(job, size, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()));
        } catch (const BatchStopped&) {
        } catch (const std::exception& e) {
            failed_ = true;
            console_.Done(0);
            console_.Line(job.input + ": " + e.what());
        }
    }

    const std::vector<BatchJob>& jobs_;
    const RunSettings& settings_;
    const std::atomic<bool>& stop_;
    std::atomic<size_t>& next_;
    std::atomic<int>& busy_;  // workers still taking pictures
    std::atomic<bool>& failed_;
    Console& console_;
};

}  // namespace

int RunJobs(const std::vector<BatchJob>& jobs, const RunSettings& settings, const std::atomic<bool>& stop)
{
    Console console(int(jobs.size()), !settings.quiet && isatty(STDERR_FILENO));
    std::atomic<size_t> next = 0;
    std::atomic<int> busy = 0;
    std::atomic<bool> failed = false;
    std::vector<std::thread> workers;
    const size_t count = std::min(size_t(std::max(settings.jobs, 1)), jobs.size());
    for (size_t i = 0; i < count; ++i)
        workers.emplace_back(Worker(jobs, settings, stop, next, busy, failed, console));
    // The progress line is redrawn a few times a second until the last worker ends.
    std::mutex mutex;
    std::condition_variable finished;
    size_t running = count;  // guarded by the mutex
    std::thread progress([&] {
        std::unique_lock lock(mutex);
        while (!finished.wait_for(lock, std::chrono::milliseconds(200), [&] { return running == 0; }))
            console.Progress();
    });
    for (std::thread& worker : workers) {
        worker.join();
        std::lock_guard lock(mutex);
        --running;
        finished.notify_all();
    }
    progress.join();
    console.Finish();
    if (stop)
        return kStoppedStatus;
    return failed ? 1 : 0;
}
