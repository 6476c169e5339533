#include "JpegPipeline.h"

#include "HugePages.h"
#include "JpegCoefficientReader.h"
#include "Processors.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Below this many pixels a picture keeps DecodeJpeg: a thread takes about 0.06 ms to start,
// which a picture this small hardly repays.
constexpr int64_t kMinPixels = 256 * 256;

// The iMCU rows a reconstruction thread claims at a time. Rows that need their neighbours'
// samples cost the inverse DCT of one more row at each end of a claim made by another thread
// than the last one's.
constexpr int kClaimRows = 8;

struct RowRange {
    int First = 0, End = 0;
    bool Empty() const { return First >= End; }
};

// One thread's means of reconstruction: its own samples and, where rows are handed over, its
// own rows for them.
struct Hands {
    JpegReconstruction Reconstruction;
    std::vector<uint8_t> Pixels;
    std::vector<uint8_t*> Rows;

    Hands(const JpegPipelinePlan& plan, bool ownRows) : Reconstruction(plan.Layout, plan.Kernel)
    {
        if (!ownRows)
            return;
        const JpegLayout& layout = plan.Layout;
        const size_t stride = size_t(3) * size_t(layout.Width);
        Pixels.resize(stride * size_t(layout.RowsPerImcuRow()));
        for (int y = 0; y < layout.RowsPerImcuRow(); ++y)
            Rows.push_back(Pixels.data() + size_t(y) * stride);
    }
};

// What the two stages share: a ring of iMCU rows of coefficients that the entropy decoder fills
// in order and the reconstruction threads read, each claiming a few rows whose coefficients
// (and those of the rows beside them that they need) are all in. A row's place in the ring is
// zeroed and filled again once every picture row that reads it is made; while the ring is full
// the entropy decoder's thread reconstructs rows itself, so that no number of threads can stall
// it.
class Pipeline final : public JpegCoefficientSink, public JpegBlockSource {
public:
    Pipeline(const JpegPipelinePlan& plan, uint8_t* const* pictureRows, const JpegRowsDone* rowsDone)
        : plan_(plan), pictureRows_(pictureRows), rowsDone_(rowsDone), total_(plan.Layout.ImcuRows()),
          neighbours_(JpegReconstruction::NeedsNeighbourRows(plan.Layout) ? 1 : 0),
          slots_(kClaimRows * (plan.Workers + 1) + neighbours_ + 2), memory_(RingBytes(plan.Layout, slots_)),
          reconstructed_(size_t(total_), false), zeroed_(size_t(total_), false)
    {
        // Every thread's means are made here, where running out of memory can be reported.
        for (int thread = 0; thread <= plan.Workers; ++thread)
            hands_.push_back(std::make_unique<Hands>(plan, rowsDone != nullptr));
        int16_t* next = reinterpret_cast<int16_t*>(memory_.Data());
        for (size_t c = 0; c < stores_.size(); ++c) {
            const JpegComponent& component = plan.Layout.Components[c];
            stores_[c] = {component.V, size_t(component.BlocksWide) * 64, next};
            next += stores_[c].RowLength * size_t(component.V) * size_t(slots_);
        }
    }

    int16_t* BlockRowToFill(int component, int blockRow) override
    {
        const int imcuRow = blockRow / stores_[size_t(component)].BlockRows;
        std::unique_lock lock(mutex_);
        // The row's place holds the row `slots_` before it until every picture row that reads
        // that one is made and its place is zeroed again.
        while (!stopped_ && imcuRow - slots_ >= zeroedBelow_) {
            const RowRange rows = Claim();
            if (rows.Empty()) {
                changed_.wait(lock);
                continue;
            }
            lock.unlock();
            Reconstruct(rows, *hands_[0]);
            lock.lock();
        }
        if (stopped_)
            return nullptr;
        return stores_[size_t(component)].Memory + Offset(component, blockRow);
    }

    void Completed(int imcuRows) override
    {
        std::lock_guard lock(mutex_);
        completed_ = imcuRows;
        changed_.notify_all();
    }

    const int16_t* BlockRow(int component, int row) const override
    {
        return stores_[size_t(component)].Memory + Offset(component, row);
    }

    // No more rows will complete.
    void InputEnded()
    {
        std::lock_guard lock(mutex_);
        inputEnded_ = true;
        changed_.notify_all();
    }

    // Reconstructs claimed rows until none are left to claim, on thread `thread` (0 for the
    // entropy decoder's).
    void Work(int thread)
    {
        for (RowRange rows; !(rows = ClaimWaiting()).Empty();)
            Reconstruct(rows, *hands_[size_t(thread)]);
    }

    // Once every thread is done.
    bool Stopped() const { return stopped_; }

private:
    struct Store {
        int BlockRows = 1;     // of one iMCU row
        size_t RowLength = 0;  // coefficients in a block row
        int16_t* Memory = nullptr;
    };

    // The ring's coefficients for every component, which come zeroed, as the entropy decoder
    // wants them (in huge pages for a large picture, which fills them with a few page faults).
    static size_t RingBytes(const JpegLayout& layout, int slots)
    {
        size_t coefficients = 0;
        for (const JpegComponent& component : layout.Components)
            coefficients += size_t(component.BlocksWide) * 64 * size_t(component.V) * size_t(slots);
        return coefficients * sizeof(int16_t);
    }

    // Where a block row lives in its component's store.
    size_t Offset(int component, int blockRow) const
    {
        const Store& store = stores_[size_t(component)];
        const int imcuRow = blockRow / store.BlockRows;
        const size_t row = size_t(imcuRow % slots_) * size_t(store.BlockRows) + size_t(blockRow % store.BlockRows);
        return row * store.RowLength;
    }

    // Rows whose reconstruction needs no coefficients beyond those complete. Under the mutex.
    int ReadyRows() const { return completed_ == total_ ? total_ : std::max(0, completed_ - neighbours_); }

    // The next rows to reconstruct, a claim's worth, or fewer where no more will come; none
    // while they are not ready. Under the mutex.
    RowRange Claim()
    {
        if (stopped_)
            return {};
        const int ready = ReadyRows();
        const int end = std::min(claimed_ + kClaimRows, total_);
        if (ready < end && !(inputEnded_ && ready > claimed_))
            return {};
        const RowRange rows{claimed_, std::min(end, ready)};
        claimed_ = rows.End;
        return rows;
    }

    // Claims rows, waiting for them; none when no more are to come.
    RowRange ClaimWaiting()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            const RowRange rows = Claim();
            if (!rows.Empty() || stopped_ || claimed_ == total_ || (inputEnded_ && ReadyRows() <= claimed_))
                return rows;
            changed_.wait(lock);
        }
    }

    void Reconstruct(RowRange rows, Hands& hands)
    {
        const JpegLayout& layout = plan_.Layout;
        for (int k = rows.First; k < rows.End; ++k) {
            const int first = k * layout.RowsPerImcuRow();
            const int end = std::min(first + layout.RowsPerImcuRow(), layout.Height);
            if (rowsDone_ == nullptr) {
                hands.Reconstruction.Reconstruct(k, *this, pictureRows_ + first);
            } else {
                hands.Reconstruction.Reconstruct(k, *this, hands.Rows.data());
                if (!(*rowsDone_)(first, end, hands.Rows.data())) {
                    Stop();
                    return;
                }
            }
            Reconstructed(k);
        }
    }

    // Marks a row reconstructed, and zeroes the places of the coefficient rows that this leaves
    // unneeded, for the entropy decoder to fill again (it wants them zeroed): off its thread,
    // which has the most to do.
    void Reconstructed(int imcuRow)
    {
        RowRange unneeded;
        {
            std::lock_guard lock(mutex_);
            reconstructed_[size_t(imcuRow)] = true;
            while (doneBelow_ < total_ && reconstructed_[size_t(doneBelow_)])
                ++doneBelow_;
            unneeded = {releasedBelow_, std::max(releasedBelow_, doneBelow_ - neighbours_)};
            releasedBelow_ = unneeded.End;
        }
        for (int row = unneeded.First; row < unneeded.End; ++row)
            for (int c = 0; c < 3; ++c) {
                const Store& store = stores_[size_t(c)];
                std::memset(store.Memory + Offset(c, row * store.BlockRows), 0,
                            store.RowLength * size_t(store.BlockRows) * sizeof(int16_t));
            }
        std::lock_guard lock(mutex_);
        for (int row = unneeded.First; row < unneeded.End; ++row)
            zeroed_[size_t(row)] = true;
        while (zeroedBelow_ < total_ && zeroed_[size_t(zeroedBelow_)])
            ++zeroedBelow_;
        changed_.notify_all();
    }

    void Stop()
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

    const JpegPipelinePlan& plan_;
    uint8_t* const* pictureRows_;
    const JpegRowsDone* rowsDone_;
    const int total_;       // iMCU rows
    const int neighbours_;  // 1 where a row's reconstruction reads the rows beside it
    const int slots_;       // iMCU rows in the ring
    ZeroedMemory memory_;
    std::array<Store, 3> stores_;

    std::mutex mutex_;
    std::condition_variable changed_;
    int completed_ = 0;  // iMCU rows whose coefficients are in
    bool inputEnded_ = false;
    int claimed_ = 0;
    std::vector<bool> reconstructed_;
    int doneBelow_ = 0;      // every iMCU row below it is reconstructed
    int releasedBelow_ = 0;  // no picture row to make reads the coefficient rows below it
    std::vector<bool> zeroed_;
    int zeroedBelow_ = 0;    // the places of the coefficient rows below it are zeroed again
    bool stopped_ = false;

    std::vector<std::unique_ptr<Hands>> hands_;  // of each thread
};

JpegOutcome Run(std::span<const uint8_t> data, const JpegPipelinePlan& plan, uint8_t* const* rows,
                const JpegRowsDone* rowsDone)
{
    Pipeline pipeline(plan, rows, rowsDone);
    std::vector<std::thread> workers;
    workers.reserve(size_t(plan.Workers));
    // A thread that cannot start leaves its share to the others, this one included.
    for (int w = 1; w <= plan.Workers; ++w) {
        try {
            workers.emplace_back([&pipeline, w] { pipeline.Work(w); });
        } catch (const std::system_error&) {
            break;
        }
    }
    JpegOutcome outcome = ReadJpegCoefficients(data, pipeline);
    pipeline.InputEnded();
    pipeline.Work(0);
    for (std::thread& worker : workers)
        worker.join();
    if (pipeline.Stopped())
        outcome.Error = {JpegStopped, {}};
    return outcome;
}

}  // namespace

bool PlanJpegPipeline(std::span<const uint8_t> data, int parts, JpegPipelinePlan& plan)
{
    // Without vector kernels the reconstruction costs more than the library's whole decoding.
    const int processors = parts > 0 ? parts : ProcessorsAvailable();
    plan.Kernel = JpegFastestReconstructKernel();
    if (processors < 2 || plan.Kernel == JpegReconstructKernel::Scalar || !ReadReconstructibleLayout(data, plan.Layout))
        return false;
    // While the machine has more threads to run than processors, a thread that waits for
    // another to get a processor can wait for a whole time slice: the two stages then take
    // turns on this thread, still less work than the library's decoding.
    plan.Workers = parts == 0 && MachineOvercommitted() ? 0 : processors - 1;
    return int64_t(plan.Layout.Width) * plan.Layout.Height >= kMinPixels;
}

JpegOutcome DecodeJpegPipelined(std::span<const uint8_t> data, const JpegPipelinePlan& plan, uint8_t* const* rows)
{
    return Run(data, plan, rows, nullptr);
}

JpegOutcome DecodeJpegPipelined(std::span<const uint8_t> data, const JpegPipelinePlan& plan,
                                const JpegRowsDone& rowsDone)
{
    return Run(data, plan, nullptr, &rowsDone);
}
