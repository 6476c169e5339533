/*
 * Passes bands of filled rows from the reading thread to a taker. With a spare processor there are
 * two bands, and the source fills one while a second thread takes the other. The queue and
 * taking_, both under mutex_, tell Band() when a band is free again, and stopped_ ends both sides
 * once the taker returns false or raises. Without a spare processor there is one band, taken on
 * the caller's thread inside Hand. ReadInBands drives the pipe: Band, fill, Hand, and Finish at
 * the end.
 */
#include "BandPipe.h"

#include <algorithm>

BandPipe::BandPipe(int width, int rows, bool alpha, const RowTaker& take, ReadMode mode) : take_(take)
{
    bands_.emplace_back(width, rows, alpha);
    if (mode.spareProcessors) {
        bands_.emplace_back(width, rows, alpha);
        thread_ = std::thread(&BandPipe::TakeBands, this);
    }
}

BandPipe::~BandPipe()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stopped_ = finishing_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

BandRows& BandPipe::Band()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
        return stopped_ || (taking_ != next_ && std::none_of(queue_.begin(), queue_.end(), [&](const Handed& h) { return h.band == next_; }));
    });
    return bands_[size_t(next_)];
}

bool BandPipe::Hand(int from, int count)
{
    if (!thread_.joinable())
        return take_(bands_[0].Band(from, count));
    {
        std::lock_guard lock(mutex_);
        if (stopped_)
            return false;
        queue_.push_back({next_, from, count});
    }
    changed_.notify_all();
    // The index advances only after a successful hand-over; with two bands it alternates 0, 1, 0.
    next_ = (next_ + 1) % int(bands_.size());
    return true;
}

void BandPipe::Finish()
{
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            finishing_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    if (failure_)
        std::rethrow_exception(failure_);
}

void BandPipe::TakeBands()
{
    for (;;) {
        Handed handed;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopped_ || !queue_.empty() || finishing_; });
            if (stopped_ || queue_.empty())
                return;
            handed = queue_.front();
            queue_.pop_front();
            taking_ = handed.band;
        }
        bool more = false;
        try {
            more = take_(bands_[size_t(handed.band)].Band(handed.from, handed.count));
        } catch (...) {
            failure_ = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            taking_ = -1;
            // A raised failure leaves more false, so it stops the pipe too, and Finish rethrows it
            // once the thread has ended.
            stopped_ = stopped_ || !more;
        }
        changed_.notify_all();
    }
}

void ReadInBands(const PictureShape& shape, const RowTaker& take, ReadMode mode, const RowFiller& fill)
{
    // A band holds about 1 MiB of 3-byte pixels, between 1 and 256 rows. Width 1000 gives 1048576
    // / 3000 = 349, clamped to 256; width 10000 gives 34.
    const int bandRows = std::clamp((1 << 20) / std::max(3 * shape.width, 1), 1, 256);
    BandPipe pipe(shape.width, bandRows, shape.alpha, take, mode);
    for (int y = 0; y < shape.height; y += bandRows) {
        const int count = std::min(bandRows, shape.height - y);
        BandRows& band = pipe.Band();
        for (int i = 0; i < count; ++i)
            fill(y + i, band.Colour(i), band.Alpha(i));
        if (!pipe.Hand(y, count))
            break;
    }
    pipe.Finish();
}
