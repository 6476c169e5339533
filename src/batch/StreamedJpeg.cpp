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

// Decoded rows on their way from the decoding thread to the toning one. Row y lives in slot
// y % kRingRows; a step of the decoder may refill a slot only once its row was toned.
class RowRing {
public:
    static constexpr int kRingRows = 4 * JpegRowsPerStep;

    RowRing(int width, int height) : stride_(size_t(3) * size_t(width)), rows_(size_t(height))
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
        changed_.notify_all();
        changed_.wait(lock, [&] { return stopped_ || toned_ >= rowsDone + JpegRowsPerStep - kRingRows; });
        return !stopped_;
    }

    // Waits for rows beyond `toned`; the count decoded so far, or -1 when the run stops.
    int WaitForRows(int toned)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || decoded_ > toned; });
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
    std::vector<uint8_t> memory_;
    std::vector<uint8_t*> rows_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int decoded_ = 0;
    int toned_ = 0;
    bool stopped_ = false;
};

// Tones the rows as they come and writes each band of them at its place in the file.
void ToneBands(RowRing& ring, const BmpFilePlan& plan, int width, int height, const TintTable& table,
               const FileRegionWriter& write)
{
    std::vector<uint8_t> band(plan.RowSize() * RowRing::kRingRows, 0);  // padding stays zero
    for (int toned = 0; toned < height;) {
        const int ready = ring.WaitForRows(toned);
        if (ready < 0)
            return;
        // Consecutive rows are stored next to each other, bottom-up or top-down.
        const uint64_t start = std::min(plan.RowOffset(toned), plan.RowOffset(ready - 1));
        for (int y = toned; y < ready; ++y)
            MonotoneRow(ring.Row(y), band.data() + (plan.RowOffset(y) - start), width, table);
        write(start, std::span(band.data(), plan.RowSize() * size_t(ready - toned)));
        ring.Toned(ready);
        toned = ready;
    }
}

}  // namespace

void ToneJpegIntoBitmapFile(std::span<const uint8_t> jpeg, int width, int height, const TintTable& table,
                            const std::string& path, const std::atomic<bool>& stop)
{
    // The shape of the window's result: a fresh 24-bit bitmap, whose rows are never touched.
    const BmpFilePlan plan(TBitmap(width, height, 24));
    FillFileAtomically(path, plan.FileSize(), [&](const FileRegionWriter& write) {
        write(0, plan.Headers());
        RowRing ring(width, height);
        std::exception_ptr toningFailure;
        std::thread toning([&] {
            try {
                ToneBands(ring, plan, width, height, table, write);
            } catch (...) {
                toningFailure = std::current_exception();
                ring.Stop();
            }
        });
        JpegPalette unused;
        const int code = DecodeJpeg(jpeg, JpegOutput::Bgr24, ring.Rows(), unused,
                                    [&](int rowsDone) { return !stop && ring.Decoded(rowsDone); });
        if (code != 0)
            ring.Stop();
        toning.join();
        if (toningFailure)
            std::rethrow_exception(toningFailure);
        if (stop)
            throw BatchStopped();
        if (code != 0)
            RaiseJpegError(code);
    });
}
