// Opening a 24-megapixel JPEG (6000 x 4000, about 7 MB): TJPEGImage reading the file's bytes
// and making its bitmap, against a bare libjpeg-turbo decode of the same bytes into
// blue-green-red rows of a buffer that is already allocated and touched. Each iteration times
// both, one after the other in alternating order, so that they run under the same machine
// load. `ratio` compares the medians of this thread's processor time, `mean_ratio` the means
// and `wall_ratio` the medians of wall time; the goal is a ratio of at most 1.1. What opening adds is mostly the kernel zeroing the bitmap's fresh pages.
#include "JpegImage.h"
#include "Timing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Smooth gradients, sharp-edged shapes and sensor-like noise, so that the entropy-coded data
// has the density of a photo rather than of a flat test card.
std::vector<uint8_t> PhotoLikeRgb()
{
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    std::mt19937 random(1);
    std::uniform_int_distribution<int> noise(-16, 16);
    uint8_t* p = rgb.data();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool shape = ((x / 700) + (y / 500)) % 3 == 0;
            const int base[3] = {x * 200 / kWidth + (shape ? 40 : 0), y * 180 / kHeight + 30,
                                 (x + y) * 150 / (kWidth + kHeight) + (shape ? 0 : 60)};
            for (int c = 0; c < 3; ++c)
                *p++ = static_cast<uint8_t>(std::clamp(base[c] + noise(random), 0, 255));
        }
    }
    return rgb;
}

std::vector<uint8_t> CompressedPhoto()
{
    const std::vector<uint8_t> rgb = PhotoLikeRgb();
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(&rgb[size_t(cinfo.next_scanline) * kWidth * 3]);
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
    static const std::vector<uint8_t> photo = CompressedPhoto();
    return photo;
}

// The reference: the library's own decode with the same settings, into rows that exist.
void BareDecode(const std::vector<uint8_t>& jpeg, std::vector<JSAMPROW>& rows)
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
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, rows.data() + cinfo.output_scanline,
                            cinfo.output_height - cinfo.output_scanline);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

double Sum(const std::vector<double>& values)
{
    return std::accumulate(values.begin(), values.end(), 0.0);
}

void BM_OpenJpeg(benchmark::State& state)
{
    const std::vector<uint8_t>& jpeg = Photo();
    const int rowSize = TBitmap::RowSizeFor(kWidth, 24);
    std::vector<uint8_t> buffer(size_t(rowSize) * kHeight, 1);  // allocated and touched
    std::vector<JSAMPROW> rows(kHeight);
    for (int y = 0; y < kHeight; ++y)
        rows[y] = &buffer[size_t(y) * rowSize];

    const auto bare = [&] {
        BareDecode(jpeg, rows);
        benchmark::ClobberMemory();
    };
    std::unique_ptr<TJPEGImage> image;
    const auto open = [&] {
        image = std::make_unique<TJPEGImage>();
        image->LoadFromBytes(jpeg, 24);
        benchmark::DoNotOptimize(image->AsBitmap()->ScanLine(kHeight - 1));
    };
    bench::Timing bareRuns, openRuns;
    bool bareFirst = true;
    for (auto _ : state) {
        // Alternating the order keeps either side from always finding the caches warm.
        if (bareFirst)
            bareRuns.Add(bare);
        openRuns.Add(open);
        state.SetIterationTime(openRuns.thread.back());
        if (!bareFirst)
            bareRuns.Add(bare);
        bareFirst = !bareFirst;
        image.reset();  // releasing the picture is not part of opening it
    }
    state.counters["jpeg_MB"] = double(jpeg.size()) / 1e6;
    state.counters["bare_ms"] = 1000 * bench::Median(bareRuns.thread);
    state.counters["open_ms"] = 1000 * bench::Median(openRuns.thread);
    state.counters["ratio"] = bench::Median(openRuns.thread) / bench::Median(bareRuns.thread);
    state.counters["mean_ratio"] = Sum(openRuns.thread) / Sum(bareRuns.thread);
    state.counters["wall_ratio"] = bench::Median(openRuns.wall) / bench::Median(bareRuns.wall);
}

}  // namespace

BENCHMARK(BM_OpenJpeg)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
