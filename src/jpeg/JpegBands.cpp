#include "JpegBands.h"

#include "JpegDecompressor.h"
#include "Processors.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <time.h>
#include <unistd.h>

namespace {

// Decoding in bands. Each band but the first skips to its first row in steps and then claims
// its rows; a band that reaches the first row of a band not yet claimed takes it over and
// decodes on. A skipping band gives up, leaving its rows to the band above, when it finds
// itself taken over, or when it and the first band have not been running side by side: on a
// busy machine the bands' extra entropy decoding would only slow the picture down.
enum class BandState { Skipping, Claimed, TakenOver };

struct Band {
    int First = 0;
    std::atomic<BandState> State{BandState::Skipping};
    JpegOutcome Outcome;
};

double Seconds(clockid_t clock)
{
    timespec now;
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// How long a thread of this process has waited for a processor while it could run, from the
// scheduler's statistics; negative where they cannot be read.
double RunDelay(pid_t thread)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/schedstat", int(thread));
    unsigned long long running = 0, waiting = 0;
    if (std::sscanf(ProcText(path).c_str(), "%llu %llu", &running, &waiting) != 2)
        return -1;
    return double(waiting) / 1e9;
}

// The moment a band's thread starts: what tells whether the bands run side by side.
struct BandClock {
    pid_t Thread = gettid();
    double Waited = RunDelay(Thread);                // for a processor, so far
    double Busy = Seconds(CLOCK_THREAD_CPUTIME_ID);  // on a processor, so far
};

struct BandedDecode {
    std::span<const uint8_t> Data;
    uint8_t* const* Rows;
    std::vector<Band> Bands;
    JpegBandYield Yield;
    const JpegRowsReady& RowsReady;
    BandClock FirstBand;  // of the thread decoding the first band
    clockid_t FirstBandCpuClock;
    double WallStart = Seconds(CLOCK_MONOTONIC);

    BandedDecode(std::span<const uint8_t> data, uint8_t* const* rows, std::span<const int> starts,
                 JpegBandYield yield, const JpegRowsReady& rowsReady)
        : Data(data), Rows(rows), Bands(starts.size()), Yield(yield), RowsReady(rowsReady)
    {
        for (size_t k = 0; k < starts.size(); ++k)
            Bands[k].First = starts[k];
        pthread_getcpuclockid(pthread_self(), &FirstBandCpuClock);
    }

    int End(size_t band) const { return band + 1 < Bands.size() ? Bands[band + 1].First : INT_MAX; }

    // Whether this band's thread (started at `own`) and the first band's have together had at
    // least seven eighths of two processors since the decoding began: two bands then finish
    // well before one decompressor would (they do a third more work), with a margin for a load
    // that comes and goes. The scheduler's statistics say how long either waited for a
    // processor; where they cannot be read, the time both spent on one stands in, which also
    // counts a band waiting for the disk as a processor lost. Bands that waited still count as
    // side by side when the machine has a processor for every runnable thread again: a short
    // burst of other work (the system writing back a file, say) is over, and giving up would
    // cost far more than it took.
    bool SideBySide(const BandClock& own) const
    {
        if (Yield != JpegBandYield::WhenBusy)
            return Yield == JpegBandYield::Never;
        const double wall = Seconds(CLOCK_MONOTONIC) - WallStart;
        const double ownWaited = RunDelay(own.Thread), firstWaited = RunDelay(FirstBand.Thread);
        if (ownWaited >= 0 && firstWaited >= 0 && own.Waited >= 0 && FirstBand.Waited >= 0)
            return (ownWaited - own.Waited) + (firstWaited - FirstBand.Waited) <= 0.25 * wall
                   || !MachineOvercommitted();
        const double busy =
            (Seconds(CLOCK_THREAD_CPUTIME_ID) - own.Busy) + (Seconds(FirstBandCpuClock) - FirstBand.Busy);
        return busy >= 1.75 * wall;
    }
};

void SkipTo(jpeg_decompress_struct& cinfo, int row)
{
    if (row > static_cast<int>(cinfo.output_scanline))
        jpeg_skip_scanlines(&cinfo, row - cinfo.output_scanline);
}

// Skips to the band's first row, looking after 1/8, 1/4 and 1/2 of the way (on MCU-row
// boundaries) whether to give up, so that a band that does has not paid much; once there,
// giving up would save nothing. True when the band has claimed its rows.
bool SkipToBand(jpeg_decompress_struct& cinfo, const BandedDecode& decode, Band& band)
{
    const BandClock started;
    const int mcuRowHeight = cinfo.max_v_samp_factor * DCTSIZE;
    for (int divisor : {8, 4, 2}) {
        SkipTo(cinfo, band.First / divisor / mcuRowHeight * mcuRowHeight);
        if (band.State.load() != BandState::Skipping || !decode.SideBySide(started))
            return false;
    }
    SkipTo(cinfo, band.First);
    BandState expected = BandState::Skipping;
    return band.State.compare_exchange_strong(expected, BandState::Claimed);
}

// Decodes band k and every band below it that is not claimed when this one reaches it. False
// when the rows' receiver stopped the decoding.
bool DecodeBandsFrom(jpeg_decompress_struct& cinfo, BandedDecode& decode, size_t k)
{
    // A band taken over before its thread started has nothing left to do.
    if (k > 0 && decode.Bands[k].State.load() != BandState::Skipping)
        return true;
    ConfigureOutput(cinfo, JpegOutput::Bgr24);
    jpeg_start_decompress(&cinfo);
    if (k > 0 && !SkipToBand(cinfo, decode, decode.Bands[k]))
        return true;
    for (;;) {
        switch (ReadRows(cinfo, decode.Rows, decode.End(k), decode.RowsReady)) {
        case RowsRead::Stopped:
            return false;
        case RowsRead::Bottom:
            // The band that reaches the bottom reads the file to its end, where one
            // decompressor would meet any error after the last scan.
            jpeg_finish_decompress(&cinfo);
            return true;
        case RowsRead::BandEnd:
            break;
        }
        BandState expected = BandState::Skipping;
        if (!decode.Bands[++k].State.compare_exchange_strong(expected, BandState::TakenOver))
            return true;
    }
}

void DecodeBand(BandedDecode& decode, size_t k)
{
    bool stopped = false;
    decode.Bands[k].Outcome = RunDecompressor(decode.Data, [&](jpeg_decompress_struct& cinfo) {
        stopped = !DecodeBandsFrom(cinfo, decode, k);
    });
    if (stopped)
        decode.Bands[k].Outcome.Error = {JpegStopped, {}};
}

// How much entropy decoding weighs against the rest of one decompressor's work (inverse DCT,
// upsampling, colour conversion, the first writes to a fresh bitmap's pages): about 0.2 + 2.5 x
// the file's bytes per pixel, measured with libjpeg-turbo 2.1's SIMD decoder on photos from 0.03
// to 1 byte per pixel.
double EntropyWeight(double bytesPerPixel) { return 0.2 + 2.5 * bytesPerPixel; }

// Below this many pixels (about 2 ms of decoding) a picture keeps one decompressor: a band's
// thread and decompressor take about 0.06 ms to start, and a few milliseconds are too short
// for the busy test to tell a free processor from a taken one.
constexpr int kMinPixelsToSplit = 512 * 512;

// Every band entropy-decodes all rows above its own, so with entropy decoding weighing about as
// much as the rest, n bands take (1 - r) / (1 - r^n) of one decompressor's time with r about
// 1/2: 0.67, 0.57, 0.53 for two, three and four bands, hardly less for more.
constexpr int kMostBands = 4;

JpegMessage ReadBandLayout(std::span<const uint8_t> data, JpegBandLayout& layout)
{
    return RunDecompressor(data, [&](jpeg_decompress_struct& cinfo) {
        layout.Height = static_cast<int>(cinfo.image_height);
        layout.Pixels = int64_t(cinfo.image_width) * cinfo.image_height;
        layout.McuRowHeight = cinfo.max_v_samp_factor * DCTSIZE;
        layout.AllScansFirst = cinfo.progressive_mode || cinfo.comps_in_scan < cinfo.num_components;
        layout.BytesPerPixel = double(data.size()) / double(std::max<int64_t>(layout.Pixels, 1));
    }).Error;
}

}  // namespace

std::vector<int> JpegBandStarts(std::span<const uint8_t> data, int parts, double rowWork)
{
    JpegBandLayout layout;
    if (ReadBandLayout(data, layout).Code != 0)
        return {0};  // one decompressor, which meets the error itself
    return JpegBandStarts(layout, parts > 0 ? parts : ProcessorsAvailable(), rowWork);
}

std::vector<int> JpegBandStarts(const JpegBandLayout& layout, int parts, double rowWork)
{
    const int mcuRows = (layout.Height + layout.McuRowHeight - 1) / layout.McuRowHeight;
    const bool worthIt = layout.Pixels >= kMinPixelsToSplit && !layout.AllScansFirst;
    const int bands = worthIt ? std::clamp(parts, 1, std::min(kMostBands, mcuRows)) : 1;
    // Band k (of n) entropy-decodes everything above its last row but renders (and hands over)
    // only its own rows. With r the share of a row's whole work that only its own band does,
    // the bands take equal time when band k ends at height x (1 - r^k) / (1 - r^n).
    const double render = (1 / (1 + EntropyWeight(layout.BytesPerPixel)) + rowWork) / (1 + rowWork);
    std::vector<int> starts = {0};
    for (int k = 1; k < bands; ++k) {
        const double share = (1 - std::pow(render, k)) / (1 - std::pow(render, bands));
        const int mcuRow = static_cast<int>(std::lround(share * mcuRows));
        if (mcuRow * layout.McuRowHeight > starts.back() && mcuRow < mcuRows)
            starts.push_back(mcuRow * layout.McuRowHeight);
    }
    return starts;
}

JpegOutcome DecodeJpegBands(std::span<const uint8_t> data, uint8_t* const* rows, std::span<const int> bandStarts,
                            JpegBandYield yield, const JpegRowsReady& rowsReady)
{
    BandedDecode decode(data, rows, bandStarts, yield, rowsReady);
    std::vector<std::thread> threads;
    threads.reserve(bandStarts.size());  // no allocation failure once a thread runs
    // A band whose thread cannot start is left to the band above.
    for (size_t k = 1; k < bandStarts.size(); ++k) {
        try {
            threads.emplace_back(DecodeBand, std::ref(decode), k);
        } catch (const std::system_error&) {
        }
    }
    DecodeBand(decode, 0);
    for (std::thread& thread : threads)
        thread.join();
    JpegOutcome outcome;
    for (const Band& band : decode.Bands) {
        if (outcome.Error.Code == 0)
            outcome.Error = band.Outcome.Error;
        if (outcome.Warning.Code == 0)
            outcome.Warning = band.Outcome.Warning;
    }
    return outcome;
}
