#include "StreamedJpeg.h"

#include "BmpWriter.h"
#include "FileIO.h"
#include "JpegDecoder.h"
#include "JpegImage.h"
#include "Monotone.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Rows taken as they come are decoded by one decompressor, top to bottom.
constexpr JpegDecodeOptions kOneDecompressor{.Parts = 1};

// Decoded rows on their way from the decoding thread to the toning one. Row y lives in slot
// y % kRingRows; a step of the decoder may refill a slot only once its row was toned. The
// threads wake each other a band of rows at a time, not at every step: on a busy machine each
// wake-up can cost a wait for a processor.
class RowRing {
public:
    static constexpr int kRingRows = 16 * JpegRowsPerStep;
    static constexpr int kBandRows = 4 * JpegRowsPerStep;

    RowRing(int width, int height) : stride_(size_t(3) * size_t(width)), height_(height), rows_(size_t(height))
    {
        memory_.resize(stride_ * kRingRows);
        for (int y = 0; y < height; ++y)
            rows_[size_t(y)] = memory_.data() + size_t(y % kRingRows) * stride_;
    }

    uint8_t* const* Rows() const { return rows_.data(); }
    const uint8_t* Row(int y) const { return rows_[size_t(y)]; }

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
    size_t stride_;
    int height_;
    std::vector<uint8_t> memory_;
    std::vector<uint8_t*> rows_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int decoded_ = 0;
    int toned_ = 0;
    bool stopped_ = false;
};

// Tones finished rows and writes them, a band at a time, at their place in the file.
class BandWriter {
public:
    BandWriter(const BmpFilePlan& plan, int width, const TintTable& table, const FileRegionWriter& write)
        : plan_(plan), width_(width), table_(table), write_(write), band_(plan.RowSize() * RowRing::kRingRows, 0)
    {
    }

    // Rows from .. to - 1, at most a ring's worth. Consecutive rows are stored next to each
    // other, bottom-up or top-down; the padding bytes of the band stay zero.
    void Write(const RowRing& ring, int from, int to)
    {
        const uint64_t start = std::min(plan_.RowOffset(from), plan_.RowOffset(to - 1));
        for (int y = from; y < to; ++y)
            MonotoneRow(ring.Row(y), band_.data() + (plan_.RowOffset(y) - start), width_, table_);
        write_(start, std::span(band_.data(), plan_.RowSize() * size_t(to - from)));
    }

private:
    const BmpFilePlan& plan_;
    int width_;
    const TintTable& table_;
    const FileRegionWriter& write_;
    std::vector<uint8_t> band_;
};

// The decoding with a second thread that tones and writes the rows as they come.
int DecodeWithTonerThread(std::span<const uint8_t> jpeg, RowRing& ring, BandWriter& writer, int height,
                          const std::atomic<bool>& stop, std::exception_ptr& failure)
{
    std::thread toning([&] {
        try {
            for (int toned = 0, ready; toned < height && (ready = ring.WaitForRows(toned)) >= 0; toned = ready) {
                writer.Write(ring, toned, ready);
                ring.Toned(ready);
            }
        } catch (...) {
            failure = std::current_exception();
            ring.Stop();
        }
    });
    JpegPalette unused;
    const int code = DecodeJpeg(jpeg, JpegOutput::Bgr24, ring.Rows(), unused, kOneDecompressor,
                                [&](int rowsDone) { return !stop && ring.Decoded(rowsDone); });
    if (code != 0)
        ring.Stop();
    toning.join();
    return code;
}

// The decoding with each step's rows toned and written on the decoding thread itself.
int DecodeToningInline(std::span<const uint8_t> jpeg, RowRing& ring, BandWriter& writer,
                       const std::atomic<bool>& stop, std::exception_ptr& failure)
{
    int toned = 0;
    JpegPalette unused;
    return DecodeJpeg(jpeg, JpegOutput::Bgr24, ring.Rows(), unused, kOneDecompressor, [&](int rowsDone) {
        try {
            writer.Write(ring, toned, rowsDone);
            toned = rowsDone;
            return !stop;
        } catch (...) {
            failure = std::current_exception();
            return false;
        }
    });
}

}  // namespace

void ToneJpegIntoBitmapFile(std::span<const uint8_t> jpeg, int width, int height, const TintTable& table,
                            const std::string& path, const std::atomic<bool>& stop, JpegToning toning)
{
    // The shape of the window's result: a fresh 24-bit bitmap, whose rows are never touched.
    const BmpFilePlan plan(TBitmap(width, height, 24));
    FillFileAtomically(path, plan.FileSize(), [&](const FileRegionWriter& write) {
        write(0, plan.Headers());
        RowRing ring(width, height);
        BandWriter writer(plan, width, table, write);
        std::exception_ptr failure;
        const int code = toning == JpegToning::OnSecondThread
                             ? DecodeWithTonerThread(jpeg, ring, writer, height, stop, failure)
                             : DecodeToningInline(jpeg, ring, writer, stop, failure);
        if (failure)
            std::rethrow_exception(failure);
        if (stop)
            throw BatchStopped();
        if (code != 0)
            RaiseJpegError(code);
    });
}
