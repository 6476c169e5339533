#include "StreamedJpeg.h"

#include "BmpWriter.h"
#include "FileIO.h"
#include "JpegDecoder.h"
#include "JpegImage.h"
#include "JpegPipeline.h"
#include "Monotone.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Toning a decoded row and writing it takes about a fifth of the time its decoding takes
// (measured on 24-megapixel photos): the share of a row's work that only its own band does.
constexpr double kToningWork = 0.2;

// Rows taken as they come from a second thread are decoded by one decompressor, top to bottom.
constexpr JpegDecodeOptions kOneDecompressor{.Parts = 1};

// The decoder's rows: each band of the picture has a ring of slots, and row y of the band that
// starts at row `first` lives in slot (y - first) % ringRows of that band's ring. Rows of one
// band are decoded by one decompressor at a time, in order.
class RowSlots {
public:
    RowSlots(int width, int height, std::span<const int> bandStarts, int ringRows)
        : stride_(size_t(3) * size_t(width)), starts_(bandStarts.begin(), bandStarts.end()), rows_(size_t(height))
    {
        memory_.resize(stride_ * size_t(ringRows) * starts_.size());
        for (int y = 0; y < height; ++y) {
            const int band = BandOf(y);
            const size_t slot = size_t(band) * size_t(ringRows) + size_t((y - starts_[size_t(band)]) % ringRows);
            rows_[size_t(y)] = memory_.data() + slot * stride_;
        }
    }

    uint8_t* const* Rows() const { return rows_.data(); }
    int BandOf(int y) const { return int(std::upper_bound(starts_.begin(), starts_.end(), y) - starts_.begin()) - 1; }

private:
    size_t stride_;
    std::vector<int> starts_;
    std::vector<uint8_t> memory_;
    std::vector<uint8_t*> rows_;
};

// Rows decoded on one thread and toned on another: row y's slot may be refilled only once the
// row was toned. The threads wake each other a band of rows at a time, not at every step: on a
// busy machine each wake-up can cost a wait for a processor.
class RowHandOver {
public:
    static constexpr int kRingRows = 16 * JpegRowsPerStep;
    static constexpr int kBandRows = 4 * JpegRowsPerStep;

    explicit RowHandOver(int height) : height_(height) {}

    // The decoder finished rows up to rowsDone; waits until its next step has free slots.
    // False when the run stops.
    bool Decoded(int rowsDone)
    {
        std::unique_lock lock(mutex_);
        decoded_ = rowsDone;
        if (decoded_ >= std::min(toned_ + kBandRows, height_))
            changed_.notify_all();
        changed_.wait(lock, [&] { return stopped_ || toned_ >= rowsDone + JpegRowsPerStep - kRingRows; });
        return !stopped_;
    }

    // Waits for a band of rows beyond `toned` (or the last ones); the count decoded so far, or
    // -1 when the run stops.
    int WaitForRows(int toned)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || decoded_ >= std::min(toned + kBandRows, height_); });
        return stopped_ ? -1 : decoded_;
    }

    void Toned(int rows)
    {
        std::lock_guard lock(mutex_);
        toned_ = rows;
        changed_.notify_all();
    }

    void Stop()
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

private:
    int height_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int decoded_ = 0;
    int toned_ = 0;
    bool stopped_ = false;
};

// Tones finished rows and writes them at their place in the file, for one thread at a time.
class RowWriter {
public:
    RowWriter(const BmpFilePlan& plan, int width, const TintTable& table, const FileRegionWriter& write, int mostRows)
        : plan_(plan), width_(width), table_(table), write_(write), rows_(plan.RowSize() * size_t(mostRows), 0)
    {
    }

    // Rows from .. to - 1 (at most `mostRows`), decoded in rows[0 .. to - from). Consecutive
    // rows are stored next to each other, bottom-up or top-down; the padding bytes stay zero.
    void Write(const uint8_t* const* rows, int from, int to)
    {
        const uint64_t start = std::min(plan_.RowOffset(from), plan_.RowOffset(to - 1));
        for (int y = from; y < to; ++y)
            MonotoneRow(rows[y - from], rows_.data() + (plan_.RowOffset(y) - start), width_, table_);
        write_(start, std::span(rows_.data(), plan_.RowSize() * size_t(to - from)));
    }

private:
    const BmpFilePlan& plan_;
    int width_;
    const TintTable& table_;
    const FileRegionWriter& write_;
    std::vector<uint8_t> rows_;
};

// Toning and writing on several threads at once: the first failure is kept, and it or a stop
// ends every thread's writing.
class GuardedWriting {
public:
    GuardedWriting(const std::atomic<bool>& stop, std::exception_ptr& failure) : stop_(stop), failure_(failure) {}

    // Runs `writeRows` unless the run stops or failed; false when the decoding is to stop.
    template <typename WriteRows>
    bool operator()(WriteRows&& writeRows)
    {
        if (stop_ || failed_)
            return false;
        try {
            writeRows();
            return true;
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!failure_)
                failure_ = std::current_exception();
            failed_ = true;
            return false;
        }
    }

private:
    const std::atomic<bool>& stop_;
    std::exception_ptr& failure_;
    std::mutex mutex_;
    std::atomic<bool> failed_ = false;
};

// One decompressor, with a second thread that tones and writes the rows as they come.
JpegOutcome DecodeWithTonerThread(std::span<const uint8_t> jpeg, const BmpFilePlan& plan, int width, int height,
                                  const TintTable& table, const FileRegionWriter& write, const std::atomic<bool>& stop,
                                  std::exception_ptr& failure)
{
    const int starts[] = {0};
    const RowSlots slots(width, height, starts, RowHandOver::kRingRows);
    RowWriter writer(plan, width, table, write, RowHandOver::kRingRows);
    RowHandOver handOver(height);
    std::thread toning([&] {
        try {
            for (int toned = 0, ready; toned < height && (ready = handOver.WaitForRows(toned)) >= 0; toned = ready) {
                writer.Write(slots.Rows() + toned, toned, ready);
                handOver.Toned(ready);
            }
        } catch (...) {
            failure = std::current_exception();
            handOver.Stop();
        }
    });
    JpegPalette unused;
    const JpegOutcome outcome = DecodeJpeg(jpeg, JpegOutput::Bgr24, slots.Rows(), unused, kOneDecompressor,
                                           [&](int, int to) { return !stop && handOver.Decoded(to); });
    if (outcome.Error.Code != 0)
        handOver.Stop();
    toning.join();
    return outcome;
}

// Each band's decompressor tones and writes its rows itself, between its steps: with several
// bands, all of them at once, each on its own thread.
JpegOutcome DecodeToningInline(std::span<const uint8_t> jpeg, std::span<const int> bandStarts, const BmpFilePlan& plan,
                               int width, int height, const TintTable& table, const FileRegionWriter& write,
                               const std::atomic<bool>& stop, std::exception_ptr& failure)
{
    const RowSlots slots(width, height, bandStarts, JpegRowsPerStep);
    std::vector<RowWriter> writers;
    for (size_t k = 0; k < bandStarts.size(); ++k)
        writers.emplace_back(plan, width, table, write, JpegRowsPerStep);
    GuardedWriting guarded(stop, failure);
    return DecodeJpegBands(jpeg, slots.Rows(), bandStarts, JpegBandYield::WhenBusy, [&](int from, int to) {
        return guarded([&] { writers[size_t(slots.BandOf(from))].Write(slots.Rows() + from, from, to); });
    });
}

// The pipelined decoder's threads tone and write the rows each of them reconstructs.
JpegOutcome DecodePipelined(std::span<const uint8_t> jpeg, const JpegPipelinePlan& pipeline, const BmpFilePlan& plan,
                            int width, const TintTable& table, const FileRegionWriter& write,
                            const std::atomic<bool>& stop, std::exception_ptr& failure)
{
    std::vector<RowWriter> writers;
    for (int thread = 0; thread <= pipeline.Workers; ++thread)
        writers.emplace_back(plan, width, table, write, pipeline.Layout.RowsPerImcuRow());
    GuardedWriting guarded(stop, failure);
    return DecodeJpegPipelined(jpeg, pipeline, [&](int thread, int from, int to, const uint8_t* const* rows) {
        return guarded([&] { writers[size_t(thread)].Write(rows, from, to); });
    });
}

}  // namespace

std::string ToneJpegIntoBitmapFile(std::span<const uint8_t> jpeg, int width, int height, const TintTable& table,
                                   const OutputPath& path, const std::atomic<bool>& stop, JpegProcessors processors,
                                   bool refuseWarnings)
{
    // The shape of the window's result: a fresh 24-bit bitmap, whose rows are never touched.
    const BmpFilePlan plan(TBitmap(width, height, 24));
    // With processors to spare, a sequential file is decoded in two stages, another that
    // splits in bands; one that does neither gets a second thread for its toning.
    JpegPipelinePlan pipeline;
    const bool pipelined = processors == JpegProcessors::Spare && PlanJpegPipeline(jpeg, 0, pipeline);
    const std::vector<int> bandStarts = processors == JpegProcessors::Spare && !pipelined
                                            ? JpegBandStarts(jpeg, 0, kToningWork) : std::vector<int>{0};
    const bool tonerThread = processors == JpegProcessors::Spare && !pipelined && bandStarts.size() == 1;
    JpegMessage warning;
    FillFileAtomically(path, plan.FileSize(), [&](const FileRegionWriter& write) {
        write(0, plan.Headers());
        std::exception_ptr failure;
        const JpegOutcome outcome =
            pipelined     ? DecodePipelined(jpeg, pipeline, plan, width, table, write, stop, failure)
            : tonerThread ? DecodeWithTonerThread(jpeg, plan, width, height, table, write, stop, failure)
                          : DecodeToningInline(jpeg, bandStarts, plan, width, height, table, write, stop, failure);
        if (failure)
            std::rethrow_exception(failure);
        if (stop)
            throw BatchStopped();
        if (outcome.Error.Code != 0)
            RaiseJpegError(outcome.Error);
        if (refuseWarnings && outcome.Warning.Code != 0)
            throw WarningRefused(outcome.Warning.Text);
        warning = outcome.Warning;
    }, kBatchFlush);
    return warning.Text;
}
