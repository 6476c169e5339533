// JPEG files read as the window reads them. A colour JPEG's rows are handed over while it
// decodes, from small rings, with no picture-sized buffer. With processors to spare and a sink
// that takes rows in any order, a sequential file is decoded in two stages, each reconstruction
// thread handing over the rows it makes, and another file in bands, each band handing over its
// own rows; otherwise (or when it is too small to split) the picture is decoded on a second
// thread, so that the sink's work hides behind the decoding. Other JPEG files are decoded whole
// when opened and made 24 bits a band at a time as they are handed over. Either way the
// decoding stops at the glue's scan limit, and its first warning is the source's.
#include "Formats.h"
#include "SampleRows.h"
#include "JpegBands.h"
#include "JpegDecoder.h"
#include "JpegImage.h"
#include "JpegMarkers.h"
#include "JpegPipeline.h"
#include "Picture.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// What a sink does with a row handed over, as a share of the time the row's decoding takes:
// toning and writing a bitmap row takes about a fifth (measured on 24-megapixel photos). It is
// the share of a row's work that only its own band does.
constexpr double kSinkWork = 0.2;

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
    RowBand Band(int from, int to) const { return {from, to, rows_.data() + from, nullptr}; }

private:
    int BandOf(int y) const { return int(std::upper_bound(starts_.begin(), starts_.end(), y) - starts_.begin()) - 1; }

    size_t stride_;
    std::vector<int> starts_;
    std::vector<uint8_t> memory_;
    std::vector<uint8_t*> rows_;
};

// Rows decoded on one thread and taken on another: row y's slot may be refilled only once the
// row was taken. The threads wake each other a band of rows at a time, not at every step: on a
// busy machine each wake-up can cost a wait for a processor.
class RowHandOver {
public:
    static constexpr int kRingRows = 16 * JpegRowsPerStep;
    static constexpr int kBandRows = 4 * JpegRowsPerStep;

    explicit RowHandOver(int height) : height_(height) {}

    // The decoder finished rows up to rowsDone; waits until its next step has free slots.
    // False when the reading stops.
    bool Decoded(int rowsDone)
    {
        std::unique_lock lock(mutex_);
        decoded_ = rowsDone;
        if (decoded_ >= std::min(taken_ + kBandRows, height_))
            changed_.notify_all();
        changed_.wait(lock, [&] { return stopped_ || taken_ >= rowsDone + JpegRowsPerStep - kRingRows; });
        return !stopped_;
    }

    // Waits for a band of rows beyond `taken` (or the last ones); the count decoded so far, or
    // -1 when the reading stops.
    int WaitForRows(int taken)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || decoded_ >= std::min(taken + kBandRows, height_); });
        return stopped_ ? -1 : decoded_;
    }

    void Taken(int rows)
    {
        std::lock_guard lock(mutex_);
        taken_ = rows;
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
    int taken_ = 0;
    bool stopped_ = false;
};

// A failure of the taker, kept to be raised once the decoder has returned: nothing may be
// thrown across the library's calls.
class TakerFailure {
public:
    // Runs the taker; false when it stopped the reading or failed.
    bool Take(const RowTaker& take, const RowBand& band)
    {
        if (failed_)
            return false;
        try {
            return take(band);
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!failure_)
                failure_ = std::current_exception();
            failed_ = true;
            return false;
        }
    }
    void RaiseIfFailed() const
    {
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    std::mutex mutex_;
    std::atomic<bool> failed_ = false;
    std::exception_ptr failure_;
};

// One decompressor, with a second thread that takes the rows as they come.
JpegOutcome DecodeWithTakerThread(std::span<const uint8_t> jpeg, int width, int height, const RowTaker& take, TakerFailure& failure)
{
    const int starts[] = {0};
    const RowSlots slots(width, height, starts, RowHandOver::kRingRows);
    RowHandOver handOver(height);
    std::thread taking([&] {
        for (int taken = 0, ready; taken < height && (ready = handOver.WaitForRows(taken)) >= 0; taken = ready) {
            if (!failure.Take(take, slots.Band(taken, ready))) {
                handOver.Stop();
                return;
            }
            handOver.Taken(ready);
        }
    });
    JpegPalette unused;
    const JpegOutcome outcome = DecodeJpeg(jpeg, JpegOutput::Bgr24, slots.Rows(), unused, kOneDecompressor,
                                           [&](int, int to) { return handOver.Decoded(to); });
    if (outcome.Error.Code != 0)
        handOver.Stop();
    taking.join();
    return outcome;
}

// Each band's decompressor hands its rows over itself, between its steps: with several bands,
// all of them at once, each on its own thread.
JpegOutcome DecodeTakingInline(std::span<const uint8_t> jpeg, std::span<const int> bandStarts, int width, int height,
                               const RowTaker& take, TakerFailure& failure)
{
    const RowSlots slots(width, height, bandStarts, JpegRowsPerStep);
    return DecodeJpegBands(jpeg, slots.Rows(), bandStarts, JpegBandYield::WhenBusy,
                           [&](int from, int to) { return failure.Take(take, slots.Band(from, to)); });
}

// The two stages' reconstruction threads hand over the rows each of them makes, several at once.
JpegOutcome DecodeTakingPipelined(std::span<const uint8_t> jpeg, const JpegPipelinePlan& plan, const RowTaker& take,
                                  TakerFailure& failure)
{
    return DecodeJpegPipelined(jpeg, plan, [&](int from, int to, const uint8_t* const* rows) {
        return failure.Take(take, {from, to, rows, nullptr});
    });
}

// Decodes a colour JPEG in the way that suits the sink and the processors.
JpegOutcome DecodeTaking(std::span<const uint8_t> jpeg, int width, int height, const RowTaker& take, ReadMode mode,
                         TakerFailure& failure)
{
    const bool spread = mode.spareProcessors && mode.anyOrder;
    JpegPipelinePlan pipeline;
    if (spread && PlanJpegPipeline(jpeg, 0, pipeline))
        return DecodeTakingPipelined(jpeg, pipeline, take, failure);
    const std::vector<int> bandStarts = spread ? JpegBandStarts(jpeg, 0, kSinkWork) : std::vector<int>{0};
    if (mode.spareProcessors && bandStarts.size() == 1)
        return DecodeWithTakerThread(jpeg, width, height, take, failure);
    return DecodeTakingInline(jpeg, bandStarts, width, height, take, failure);
}

class JpegSource : public RowSource {
public:
    explicit JpegSource(std::vector<uint8_t> file)
    {
        metadata_ = ReadJpegMetadata(file);
        picture_.LoadFromBytes(std::move(file), PictureKind::Jpeg, kWindowScreenBits);
        jpeg_ = static_cast<TJPEGImage*>(picture_.Graphic());
        shape_ = {jpeg_->Width(), jpeg_->Height(), false, std::nullopt};
        // A colour JPEG, read as 24 bits, is the one kind whose rows can be streamed. Any other
        // is decoded here, as the window converts it; its rows are made 24 bits as they go,
        // keeping the palette of its 8-bit pixels, which a bitmap file written from it carries.
        if (jpeg_->Output() == JpegOutput::Bgr24 && !jpeg_->Bytes().empty())
            return;
        bitmap_.Assign(*jpeg_);
        warning_ = jpeg_->Warning().Text;
        picture_ = TPicture();  // the bitmap alone holds the rows now
        jpeg_ = nullptr;
        shape_ = BitmapShape(bitmap_);
    }

    void Read(const RowTaker& take, ReadMode mode) override
    {
        if (jpeg_)
            ReadStreamed(take, mode);
        else
            HandBitmapRows(take, bitmap_);
    }

private:
    void ReadStreamed(const RowTaker& take, ReadMode mode)
    {
        TakerFailure failure;
        const JpegOutcome outcome = DecodeTaking(jpeg_->Bytes(), shape_.width, shape_.height, take, mode, failure);
        failure.RaiseIfFailed();
        if (outcome.Error.Code != 0 && outcome.Error.Code != JpegStopped)
            RaiseJpegError(outcome.Error);
        warning_ = outcome.Warning.Text;
    }

    TPicture picture_;
    TJPEGImage* jpeg_ = nullptr;  // the streamed JPEG, with its file's bytes; null for one decoded
    TBitmap bitmap_;  // the decoded picture of a JPEG that is not streamed
};

}  // namespace

std::unique_ptr<RowSource> OpenJpeg(std::vector<uint8_t> file) { return std::make_unique<JpegSource>(std::move(file)); }
