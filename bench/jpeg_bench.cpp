// Opening a 24-megapixel JPEG (6000 x 4000 4:2:0, about 7 MB) as the window does (the file
// read into a picture and the first preview copy of its bitmap) against a bare single-threaded
// libjpeg-turbo decode of the same bytes into blue-green-red rows of a buffer that is already
// allocated and touched. The picture, a sequential file, decodes in two stages on the
// processors; the goal is a ratio of at most 0.7. Each iteration times both, one after the
// other in alternating order, so that they run under the same machine load; `ratio` is the
// median over the iterations of the wall-time ratio, `cpu_ratio` compares the medians of the
// whole process's processor time. More figures:
// - BM_BandBalance: the work of each of the photo's two bands against one whole decode, a
//   figure that the machine's load hardly touches;
// - BM_TwoDecodesAtOnce: how much two decodes running at once slow each other down, which
//   with the band balance bounds what two bands can gain on this machine;
// - BM_SmallPictures: two bands against one on square pictures of the given side, to place the
//   size below which a picture keeps one decompressor;
// - BM_BusyMachine: the same photo decoded in bands against one decompressor while another
//   process (in a session of its own) keeps both processors busy; the goal is a ratio of at
//   most 1.1.
// - BM_TwoStagesAgainstBands: the decoding at the heart of the open, in two stages (what the
//   window now does with a sequential file) against the bands the window used before, and
//   both against the bare decode: before and after in one run.
// - BM_StageTwo: our reconstruction alone (dequantisation, inverse DCT, upsampling, colour
//   conversion) against libjpeg-turbo's own for the same rows, both from coefficients read
//   beforehand, by processor time of the thread (goal at most 0.5); beside it the entropy
//   decoding alone (stage 1) as a share of a whole decode, the floor of a decode in two stages
//   on any number of processors.
// Run niced, one benchmark at a time; `load` is the machine's one-minute load average at the
// start, `processors` the processors this process may run on.
#include "JpegBands.h"
#include "JpegCoefficientReader.h"
#include "JpegImage.h"
#include "JpegPipeline.h"
#include "PicturePipeline.h"
#include "Timing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Smooth gradients, sharp-edged shapes and sensor-like noise, so that the entropy-coded data
// has the density of a photo rather than of a flat test card.
std::vector<uint8_t> PhotoLikeRgb(int width, int height)
{
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    std::mt19937 random(1);
    std::uniform_int_distribution<int> noise(-16, 16);
    uint8_t* p = rgb.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool shape = ((x / 700) + (y / 500)) % 3 == 0;
            const int base[3] = {x * 200 / width + (shape ? 40 : 0), y * 180 / height + 30,
                                 (x + y) * 150 / (width + height) + (shape ? 0 : 60)};
            for (int c = 0; c < 3; ++c)
                *p++ = static_cast<uint8_t>(std::clamp(base[c] + noise(random), 0, 255));
        }
    }
    return rgb;
}

std::vector<uint8_t> CompressedPhoto(int width, int height)
{
    const std::vector<uint8_t> rgb = PhotoLikeRgb(width, height);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(&rgb[size_t(cinfo.next_scanline) * width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> jpeg(out, out + outSize);
    std::free(out);
    return jpeg;
}

const std::vector<uint8_t>& Photo()
{
    static const std::vector<uint8_t> photo = CompressedPhoto(kWidth, kHeight);
    return photo;
}

// A buffer of 24-bit rows, allocated and touched, and the pointers to its rows.
struct Rows {
    std::vector<uint8_t> buffer;
    std::vector<uint8_t*> rows;
    Rows(int width, int height)
        : buffer(size_t(TBitmap::RowSizeFor(width, 24)) * height, 1), rows(height)
    {
        for (int y = 0; y < height; ++y)
            rows[y] = &buffer[size_t(y) * TBitmap::RowSizeFor(width, 24)];
    }
};

// The reference: the library's own decode with the same settings, into rows that exist; or,
// given a band, what that band's decompressor does: skip to its first row, decode its rows.
void BareDecode(const std::vector<uint8_t>& jpeg, Rows& rows, int first = 0, int end = kHeight)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    if (first > 0)
        jpeg_skip_scanlines(&cinfo, first);
    while (cinfo.output_scanline < JDIMENSION(end))
        jpeg_read_scanlines(&cinfo, rows.rows.data() + cinfo.output_scanline,
                            end - cinfo.output_scanline);
    jpeg_abort_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

void Decode(const std::vector<uint8_t>& jpeg, Rows& rows, int parts)
{
    JpegPalette palette;
    if (DecodeJpeg(jpeg, JpegOutput::Bgr24, rows.rows.data(), palette, {.Parts = parts}).Error.Code != 0)
        std::abort();
}

double LoadAverage()
{
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

int Processors()
{
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

void CountMachine(benchmark::State& state)
{
    state.counters["load"] = LoadAverage();
    state.counters["processors"] = Processors();
}

// Times `measured` against `reference` in alternating order; the counters compare wall time
// (median of the pairs' ratios) and the whole process's processor time.
template <typename Measured, typename Reference>
void Compare(benchmark::State& state, Measured&& measured, Reference&& reference)
{
    bench::Timing referenceRuns, measuredRuns;
    bench::TimeInTurns(state, measuredRuns, measured, referenceRuns, reference);
    state.counters["reference_ms"] = 1000 * bench::Median(referenceRuns.wall);
    state.counters["measured_ms"] = 1000 * bench::Median(measuredRuns.wall);
    state.counters["ratio"] = bench::MedianRatio(measuredRuns.wall, referenceRuns.wall);
    state.counters["cpu_ratio"] =
        bench::Median(measuredRuns.process) / bench::Median(referenceRuns.process);
}

// The window's open (measured) against the bare decode (reference).
void BM_OpenJpeg(benchmark::State& state)
{
    CountMachine(state);
    const std::vector<uint8_t>& jpeg = Photo();
    const std::string path = "/tmp/tintara_jpeg_bench_" + std::to_string(getpid()) + ".jpg";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
    Rows rows(kWidth, kHeight);
    std::unique_ptr<TPicture> source;
    TBitmap preview;
    Compare(
        state,
        [&] {
            source = std::make_unique<TPicture>(ReadPicture(path, 24));
            preview = BitmapOf(*source);
            benchmark::DoNotOptimize(std::as_const(preview).ScanLine(kHeight - 1));  // reading, as the window shows it: no copy
        },
        [&] {
            BareDecode(jpeg, rows);
            benchmark::ClobberMemory();
        });
    std::remove(path.c_str());
    state.counters["jpeg_MB"] = double(jpeg.size()) / 1e6;
}

// The balance of the decoder's two bands for the photo, whatever the machine's load: each
// band's work (its decompressor's processor time, run alone on this thread) against one whole
// decode's. On two free processors the banded decode takes about the larger of the two.
void BM_BandBalance(benchmark::State& state)
{
    CountMachine(state);
    const std::vector<uint8_t>& jpeg = Photo();
    const JpegBandLayout layout{kHeight, int64_t(kWidth) * kHeight, 16, false,
                                double(jpeg.size()) / kWidth / kHeight};
    const int split = JpegBandStarts(layout, 2).at(1);
    Rows rows(kWidth, kHeight);
    bench::Timing whole, upper, lower;
    for (auto _ : state) {
        whole.Add([&] { BareDecode(jpeg, rows); });
        upper.Add([&] { BareDecode(jpeg, rows, 0, split); });
        lower.Add([&] { BareDecode(jpeg, rows, split, kHeight); });
        state.SetIterationTime(whole.wall.back());
    }
    state.counters["split_row"] = split;
    state.counters["upper_ratio"] = bench::MedianRatio(upper.thread, whole.thread);
    state.counters["lower_ratio"] = bench::MedianRatio(lower.thread, whole.thread);
}

// Two whole decodes at once, one on each of two threads (measured), against one alone: 1.0
// where the two processors are independent, 2.0 where they are really one. Bands that run at
// once slow each other down by this much, so the banded decode cannot take less than the
// larger band's work (BM_BandBalance) times this ratio.
void BM_TwoDecodesAtOnce(benchmark::State& state)
{
    CountMachine(state);
    const std::vector<uint8_t>& jpeg = Photo();
    Rows rows(kWidth, kHeight), otherRows(kWidth, kHeight);
    Compare(
        state,
        [&] {
            std::thread other([&] { BareDecode(jpeg, otherRows); });
            BareDecode(jpeg, rows);
            other.join();
        },
        [&] { BareDecode(jpeg, rows); });
}

// Two bands (split where the decoder would split a large picture) against one.
void BM_SmallPictures(benchmark::State& state)
{
    CountMachine(state);
    const int side = static_cast<int>(state.range(0));
    const std::vector<uint8_t> jpeg = CompressedPhoto(side, side);
    const JpegBandLayout layout{side, int64_t(side) * side, 16, false, double(jpeg.size()) / side / side};
    const int mcuRows = (side + 15) / 16;
    const std::vector<int> twoBands = {0, 16 * (mcuRows * 2 / 3)};
    Rows rows(side, side);
    Compare(
        state, [&] { DecodeJpegBands(jpeg, rows.rows.data(), twoBands); },
        [&] { DecodeJpegBands(jpeg, rows.rows.data(), std::vector<int>{0}); });
    state.counters["split_by_decoder"] = JpegBandStarts(layout, 2).size() > 1;
}

// Keeps both processors busy in another process, in a session of its own as another user's
// program would be, until killed.
pid_t StartBusyProcess()
{
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const auto spin = [] {
            volatile unsigned long n = 0;
            for (;;)
                n = n + 1;
        };
        std::thread other(spin);
        spin();
    }
    return pid;
}

// The photo decoded in bands on every processor (measured) against one decompressor
// (reference), both into touched rows, while the other process runs.
void BM_BusyMachine(benchmark::State& state)
{
    CountMachine(state);
    const std::vector<uint8_t>& jpeg = Photo();
    Rows rows(kWidth, kHeight);
    const pid_t busy = StartBusyProcess();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Compare(state, [&] { Decode(jpeg, rows, 0); }, [&] { Decode(jpeg, rows, 1); });
    kill(busy, SIGKILL);
    waitpid(busy, nullptr, 0);
}

// The two-stage decode (measured) against the banded one (the reference), both into touched
// rows; `bare_ratio` compares the two-stage decode with the bare single-threaded one.
void BM_TwoStagesAgainstBands(benchmark::State& state)
{
    CountMachine(state);
    const std::vector<uint8_t>& jpeg = Photo();
    JpegPipelinePlan plan;
    if (!PlanJpegPipeline(jpeg, 0, plan)) {
        state.SkipWithError("the photo does not go through two stages here (one processor?)");
        return;
    }
    const std::vector<int> bands = JpegBandStarts(jpeg, 0);
    Rows rows(kWidth, kHeight);
    bench::Timing twoStages, banded, bare;
    for (auto _ : state) {
        twoStages.Add([&] { DecodeJpegPipelined(jpeg, plan, rows.rows.data()); });
        banded.Add([&] { DecodeJpegBands(jpeg, rows.rows.data(), bands); });
        bare.Add([&] { BareDecode(jpeg, rows); });
        state.SetIterationTime(twoStages.wall.back());
    }
    state.counters["ratio"] = bench::MedianRatio(twoStages.wall, banded.wall);
    state.counters["bare_ratio"] = bench::MedianRatio(twoStages.wall, bare.wall);
    state.counters["bands_bare_ratio"] = bench::MedianRatio(banded.wall, bare.wall);
    state.counters["cpu_ratio"] = bench::Median(twoStages.process) / bench::Median(bare.process);
}

// The photo's coefficients as the library's decoder reads them for transcoding, kept for
// our reconstruction to read.
class LibraryCoefficients final : public JpegBlockSource {
public:
    explicit LibraryCoefficients(const std::vector<uint8_t>& jpeg)
    {
        cinfo_.err = jpeg_std_error(&err_);
        jpeg_create_decompress(&cinfo_);
        jpeg_mem_src(&cinfo_, jpeg.data(), jpeg.size());
        jpeg_read_header(&cinfo_, TRUE);
        jvirt_barray_ptr* arrays = jpeg_read_coefficients(&cinfo_);
        for (int c = 0; c < 3; ++c) {
            const jpeg_component_info& info = cinfo_.comp_info[c];
            const JDIMENSION blockRows = (info.height_in_blocks + info.v_samp_factor - 1) / info.v_samp_factor
                                         * info.v_samp_factor;
            for (JDIMENSION r = 0; r < blockRows; ++r)
                rows_[size_t(c)].push_back(reinterpret_cast<const int16_t*>(
                    cinfo_.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&cinfo_), arrays[c], r, 1, FALSE)[0]));
        }
    }
    ~LibraryCoefficients() { jpeg_destroy_decompress(&cinfo_); }

    const int16_t* BlockRow(int component, int row) const override { return rows_[size_t(component)][size_t(row)]; }

private:
    jpeg_decompress_struct cinfo_;
    jpeg_error_mgr err_;
    std::array<std::vector<const int16_t*>, 3> rows_;
};

// Stage 1's destination when it runs alone: a few rows of coefficients, used over and over.
class DiscardingSink final : public JpegCoefficientSink {
public:
    explicit DiscardingSink(const JpegLayout& layout)
    {
        for (size_t c = 0; c < 3; ++c) {
            rowLength_[c] = size_t(layout.Components[c].BlocksWide) * 64;
            rows_[c].resize(rowLength_[c] * 4);
        }
    }
    int16_t* BlockRowToFill(int component, int blockRow) override
    {
        int16_t* row = rows_[size_t(component)].data() + size_t(blockRow % 4) * rowLength_[size_t(component)];
        std::memset(row, 0, rowLength_[size_t(component)] * sizeof(int16_t));
        return row;
    }
    void Completed(int) override {}

private:
    std::array<size_t, 3> rowLength_;
    std::array<std::vector<int16_t>, 3> rows_;
};

// Our reconstruction of the photo (measured) against the library's (reference), each from
// coefficients read beforehand, into the same touched rows, by the thread's processor time.
// The library's is the output pass of a decompressor in buffered-image mode that has read the
// whole file. Also, by processor time: stage 1 alone and stage 2 alone against a whole decode.
void BM_StageTwo(benchmark::State& state)
{
    CountMachine(state);
    const std::vector<uint8_t>& jpeg = Photo();
    jpeg_decompress_struct library;
    jpeg_error_mgr err;
    library.err = jpeg_std_error(&err);
    jpeg_create_decompress(&library);
    jpeg_mem_src(&library, jpeg.data(), jpeg.size());
    jpeg_read_header(&library, TRUE);
    library.buffered_image = TRUE;
    library.dct_method = JDCT_ISLOW;
    library.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&library);
    while (jpeg_consume_input(&library) != JPEG_REACHED_EOI) {
    }
    const LibraryCoefficients coefficients(jpeg);
    JpegLayout layout;
    ReadReconstructibleLayout(jpeg, layout);
    JpegReconstruction ours(layout, JpegFastestReconstructKernel());
    DiscardingSink sink(layout);
    Rows rows(kWidth, kHeight);
    bench::Timing theirs, mine, stageOne, whole;
    for (auto _ : state) {
        theirs.Add([&] {
            jpeg_start_output(&library, library.input_scan_number);
            while (library.output_scanline < library.output_height)
                jpeg_read_scanlines(&library, rows.rows.data() + library.output_scanline,
                                    library.output_height - library.output_scanline);
            jpeg_finish_output(&library);
        });
        mine.Add([&] {
            for (int k = 0; k < layout.ImcuRows(); ++k)
                ours.Reconstruct(k, coefficients, rows.rows.data() + k * layout.RowsPerImcuRow());
        });
        stageOne.Add([&] { ReadJpegCoefficients(jpeg, sink); });
        whole.Add([&] { BareDecode(jpeg, rows); });
        state.SetIterationTime(mine.wall.back());
    }
    jpeg_abort_decompress(&library);
    jpeg_destroy_decompress(&library);
    state.counters["ratio"] = bench::MedianRatio(mine.thread, theirs.thread);
    state.counters["library_ms"] = 1000 * bench::Median(theirs.thread);
    state.counters["ours_ms"] = 1000 * bench::Median(mine.thread);
    state.counters["stage1_share"] = bench::MedianRatio(stageOne.thread, whole.thread);
    state.counters["stage2_share"] = bench::MedianRatio(mine.thread, whole.thread);
    state.counters["decode_ms"] = 1000 * bench::Median(whole.thread);
}

}  // namespace

BENCHMARK(BM_OpenJpeg)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BandBalance)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoDecodesAtOnce)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallPictures)->Arg(128)->Arg(256)->Arg(384)->Arg(512)->Arg(768)->Arg(1024)
    ->UseManualTime()->Iterations(41)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusyMachine)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoStagesAgainstBands)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageTwo)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
