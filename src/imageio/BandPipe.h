#pragma once
// Bands of rows that a source fills and hands to a taker. With a processor to spare, the taker
// runs on a second thread, so that the source decodes the next band while the sink makes and
// writes the last one; otherwise it runs on the source's thread as each band is handed over.
#include "SampleRows.h"

#include <condition_variable>
#include <functional>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

class BandPipe {
public:
    BandPipe(int width, int rows, bool alpha, const RowTaker& take, ReadMode mode);
    // Stops the taker's thread without waiting for the bands still queued.
    ~BandPipe();
    BandPipe(const BandPipe&) = delete;
    BandPipe& operator=(const BandPipe&) = delete;

    // The band to fill next; waits until the taker is done with it.
    BandRows& Band();
    // Hands the band just filled over as picture rows from .. from + count - 1. False when the
    // taker stopped the reading (or failed: Finish raises its failure).
    bool Hand(int from, int count);
    // Waits until every band handed over was taken, and raises what the taker raised.
    void Finish();

private:
    struct Handed {
        int band, from, count;
    };
    void TakeBands();

    const RowTaker& take_;
    std::vector<BandRows> bands_;
    int next_ = 0;                // the band Band() gives
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Handed> queue_;    // handed over, not yet taken
    int taking_ = -1;             // the band being taken
    bool finishing_ = false;
    bool stopped_ = false;        // the taker returned false or raised
    std::exception_ptr failure_;
    std::thread thread_;
};

// Makes row y of a picture: colour, and alpha (null for a picture without alpha).
using RowFiller = std::function<void(int y, uint8_t* colour, uint8_t* alpha)>;

// Fills the picture's rows top to bottom and hands them over in bands of about a megabyte,
// through a BandPipe. Raises what `fill` or the taker raise; returns early when the taker stops.
void ReadInBands(const PictureShape& shape, const RowTaker& take, ReadMode mode, const RowFiller& fill);
