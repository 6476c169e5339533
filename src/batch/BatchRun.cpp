#include "BatchRun.h"

#include "Console.h"
#include "FailureText.h"
#include "Format.h"
#include "ImageFormat.h"
#include "QuotedName.h"
#include "Translation.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <memory>
#include <thread>

namespace {

std::string Describe(const BatchJob& job, const ConvertedPicture& picture, double seconds)
{
    char text[96];
    std::snprintf(text, sizeof text, "  %dx%d  %.3f s", picture.width, picture.height, seconds);
    return QuotedName(job.input) + " -> " + QuotedName(job.output) + text;
}

// What the run did, counted by the workers.
struct RunCounts {
    std::atomic<int> written = 0;
    std::atomic<int> failed = 0;
    std::atomic<int> warnings = 0;  // outputs written from damaged or cut-short data, or without some metadata
    std::atomic<int> oriented = 0;  // written pictures that carry an orientation
    std::atomic<int> opaqued = 0;   // written pictures whose alpha the output format dropped
};

// The notes on what a run kept or dropped without being asked: the orientations kept as
// stored, the transparency the output format cannot hold. Each is said once a run, when it
// happened.
std::vector<std::string> Notes(const RunCounts& counts, const RunSettings& settings)
{
    std::vector<std::string> notes;
    if (const int oriented = counts.oriented; oriented > 0 && !settings.convert.autoOrient)
        notes.push_back(Format(TrN("note: %d picture carries an EXIF orientation, kept as stored; --auto-orient turns it upright",
                                   "note: %d pictures carry an EXIF orientation, kept as stored; --auto-orient turns them upright",
                                   oriented),
                               {std::to_string(oriented)}));
    if (const int opaqued = counts.opaqued; opaqued > 0) {
        // Bitmaps are named in the user's language; the other formats by their names.
        const ImageFormat format = settings.convert.format;
        const std::string name = format == ImageFormat::Bmp ? Tr("bitmap") : FormatName(format);
        notes.push_back(Format(TrN("note: %d picture has transparency, which %s files cannot hold; it was written opaque",
                                   "note: %d pictures have transparency, which %s files cannot hold; they were written opaque",
                                   opaqued),
                               {std::to_string(opaqued), name}));
    }
    return notes;
}

// The closing line of a run.
std::string Summary(const RunCounts& counts, size_t skipped)
{
    return "tintara-batch: " + Format(Tr("written %d, skipped %d, failed %d, warnings %d"),
                                      {std::to_string(counts.written), std::to_string(skipped),
                                       std::to_string(counts.failed), std::to_string(counts.warnings)});
}

// Takes the next job until none is left or the run stops.
class Worker {
public:
    Worker(const std::vector<BatchJob>& jobs, const std::shared_ptr<const OutputFolder>& outputFolder,
           const RunSettings& settings, const StopRequest& stop, std::atomic<size_t>& next,
           std::atomic<int>& busy, RunCounts& counts, Console& console)
        : jobs_(jobs), outputFolder_(outputFolder), settings_(settings), stop_(stop), next_(next), busy_(busy),
          counts_(counts), console_(console)
    {
    }

    void operator()()
    {
        ++busy_;
        for (size_t i = next_++; i < jobs_.size() && !stop_.IsSet(); i = next_++)
            Convert(jobs_[i]);
        --busy_;
    }

private:
    // -j N lets N threads convert. A picture may use more than its own thread only when some
    // of them would otherwise idle: no picture is left waiting and fewer than N are being
    // converted.
    Processors SpareOrOne() const
    {
        const bool spare = next_ >= jobs_.size() && busy_ < settings_.jobs;
        return spare ? Processors::Spare : Processors::One;
    }

    void Convert(const BatchJob& job)
    {
        const auto start = std::chrono::steady_clock::now();
        try {
            const ConvertedPicture picture = ConvertFile(job, outputFolder_, settings_.convert, SpareOrOne(), stop_);
            ++counts_.written;
            counts_.oriented += picture.oriented;
            counts_.opaqued += picture.alphaDropped;
            console_.Done(double(picture.width) * picture.height / 1e6);
            counts_.warnings += !picture.warning.empty() || !picture.metadataLeftOut.empty();
            if (!picture.warning.empty())
                Warn(job, picture.warning);
            for (const char* text : picture.metadataLeftOut)
                Warn(job, Tr(text));
            if (settings_.verbose)
                console_.Line(Describe(job, picture, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()));
        } catch (const BatchStopped&) {
        } catch (const WarningRefused& e) {
            Failed(QuotedName(job.input) + ": " + Format(Tr("%s (not written: --strict)"), {e.what()}));
        } catch (const std::exception& e) {
            Failed(FailureText(e, job));
        }
    }

    void Warn(const BatchJob& job, const std::string& text)
    {
        console_.Line(QuotedName(job.input) + ": " + Format(Tr("warning: %s"), {text}));
    }

    void Failed(const std::string& line)
    {
        ++counts_.failed;
        console_.Done(0);
        console_.Line(line);
    }

    const std::vector<BatchJob>& jobs_;
    const std::shared_ptr<const OutputFolder>& outputFolder_;
    const RunSettings& settings_;
    const StopRequest& stop_;
    std::atomic<size_t>& next_;
    std::atomic<int>& busy_;  // workers still taking pictures
    RunCounts& counts_;
    Console& console_;
};

}  // namespace

int RunJobs(const BatchJobs& planned, const RunSettings& settings, const StopRequest& stop)
{
    const std::vector<BatchJob>& jobs = planned.jobs;
    Console console(int(jobs.size()), !settings.quiet && isatty(STDERR_FILENO));
    RunCounts counts;
    for (const UnreadableEntry& entry : planned.unreadable) {
        ++counts.failed;
        console.Line(QuotedName(entry.path) + ": " + entry.reason);
    }
    // -d's folder is made and opened once: every output goes into the folder found now, whatever
    // its name comes to stand for during the run.
    const auto outputFolder = planned.outputFolder.empty() || jobs.empty()
                                  ? nullptr
                                  : std::make_shared<const OutputFolder>(planned.outputFolder);
    for (const std::string& folder : planned.emptyFolders)
        console.Line("tintara-batch: " + Format(Tr("no picture in %s"), {QuotedName(folder)}));
    std::atomic<size_t> next = 0;
    std::atomic<int> busy = 0;
    std::vector<std::thread> workers;
    const size_t count = std::min(size_t(std::max(settings.jobs, 1)), jobs.size());
    for (size_t i = 0; i < count; ++i)
        workers.emplace_back(Worker(jobs, outputFolder, settings, stop, next, busy, counts, console));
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
    if (!settings.quiet) {
        const std::vector<std::string> notes = Notes(counts, settings);
        for (const std::string& note : notes)
            console.Line("tintara-batch: " + note);
        // A run that wrote everything without a word is silent, as other tools are, unless
        // someone watches it; a stopped run says how far it came.
        const bool said = counts.failed > 0 || counts.warnings > 0 || !notes.empty() || !planned.emptyFolders.empty() ||
                          stop.IsSet();
        if (said || settings.verbose || isatty(STDERR_FILENO))
            console.Line(Summary(counts, planned.skipped.size()));
    }
    if (stop.IsSet())
        return kStoppedStatus;
    return counts.failed > 0 ? 1 : 0;
}
