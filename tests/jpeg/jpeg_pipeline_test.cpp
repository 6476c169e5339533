// The pipelined decoder (the library's entropy decoder feeding our own reconstruction) against
// the library's decoder with one decompressor: the same bytes in every row, the same error and
// the same first warning,
// for every JPEG in the test data and the fuzz corpus, a generated range of files (every
// sampling, odd sizes, restart markers, 16-bit quantisation tables, arithmetic coding, ICC and
// EXIF segments), damaged files and coefficients no encoder writes; with each kernel, with no
// reconstruction thread, one or several, and handing rows over as they come.
#include "JpegCoefficientReader.h"
#include "JpegPipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace {

using Bytes = std::vector<uint8_t>;

struct TestFile {
    std::string Name;
    Bytes Data;
};

// What the compressor is asked for.
struct Encoding {
    int Width = 0, Height = 0;
    int Components = 3;
    int Sampling[3][2] = {{2, 2}, {1, 1}, {1, 1}};  // h, v of each component
    int Quality = 85;  // below 25 or so the tables need 16 bits
    int RestartMcus = 0;
    bool Arithmetic = false;
    bool Progressive = false;
    size_t IccBytes = 0;  // an ICC profile of this size, in as many segments as it takes
    bool Exif = false;
};

// Gradients, edges and noise from a fixed seed, so that every kind of block occurs.
Bytes Picture(int width, int height, int components)
{
    Bytes samples;
    std::mt19937 random(uint32_t(width * 7919 + height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c) {
                const int edge = (x / 5 + y / 3 + c) % 4 == 0 ? 90 : 0;
                samples.push_back(uint8_t((x * 255 / std::max(width - 1, 1) + c * 80 + edge + int(random() % 41)) % 256));
            }
    return samples;
}

// Runs a compressor set up by `setUp` (before jpeg_start_compress) and `write`.
template <typename SetUp, typename Write>
Bytes Compress(SetUp&& setUp, Write&& write)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    err.emit_message = [](j_common_ptr, int) {};
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    setUp(cinfo);
    write(cinfo);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

Bytes Encode(const Encoding& e)
{
    const Bytes samples = Picture(e.Width, e.Height, e.Components);
    return Compress(
        [&](jpeg_compress_struct& cinfo) {
            cinfo.image_width = JDIMENSION(e.Width);
            cinfo.image_height = JDIMENSION(e.Height);
            cinfo.input_components = e.Components;
            cinfo.in_color_space = e.Components == 3 ? JCS_RGB : JCS_GRAYSCALE;
            jpeg_set_defaults(&cinfo);
            jpeg_set_quality(&cinfo, e.Quality, e.Quality >= 25);
            for (int c = 0; c < e.Components; ++c) {
                cinfo.comp_info[c].h_samp_factor = e.Sampling[c][0];
                cinfo.comp_info[c].v_samp_factor = e.Sampling[c][1];
            }
            cinfo.restart_interval = JDIMENSION(e.RestartMcus);
            cinfo.arith_code = e.Arithmetic;
            if (e.Progressive)
                jpeg_simple_progression(&cinfo);
        },
        [&](jpeg_compress_struct& cinfo) {
            jpeg_start_compress(&cinfo, TRUE);
            if (e.IccBytes > 0) {
                const Bytes icc(e.IccBytes, 0x5A);
                jpeg_write_icc_profile(&cinfo, icc.data(), unsigned(icc.size()));
            }
            if (e.Exif) {
                const char exif[] = "Exif\0\0MM\0*\0\0\0\x08\0\0";
                jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif), sizeof exif);
            }
            const size_t rowSize = size_t(e.Width) * size_t(e.Components);
            while (cinfo.next_scanline < cinfo.image_height) {
                JSAMPROW row = const_cast<uint8_t*>(&samples[cinfo.next_scanline * rowSize]);
                jpeg_write_scanlines(&cinfo, &row, 1);
            }
        });
}

// A 4:2:0 (or 4:4:4) file whose coefficients and quantisers are drawn at random over the
// whole 16-bit range, arithmetic-coded (which carries such values): the inverse DCT's sums
// wrap and saturate in 16 bits as the library's SIMD code makes them.
Bytes Crafted(int width, int height, int lumaFactor, uint32_t seed)
{
    std::mt19937 random(seed);
    // The compressor keeps this array until it finishes.
    jvirt_barray_ptr arrays[3];
    return Compress(
        [&](jpeg_compress_struct& cinfo) {
            cinfo.image_width = JDIMENSION(width);
            cinfo.image_height = JDIMENSION(height);
            cinfo.input_components = 3;
            cinfo.in_color_space = JCS_YCbCr;
            jpeg_set_defaults(&cinfo);
            cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = lumaFactor;
            cinfo.arith_code = TRUE;
        },
        [&](jpeg_compress_struct& cinfo) {
            for (int t = 0; t < 2; ++t)
                for (UINT16& q : cinfo.quant_tbl_ptrs[t]->quantval)
                    q = UINT16(t == 0 ? 1 + random() % 65535 : 1 + random() % 64);
            int blockRows[3], blocksWide[3];
            for (int c = 0; c < 3; ++c) {
                const int factor = c == 0 ? lumaFactor : 1;
                blocksWide[c] = ((width * factor + lumaFactor - 1) / lumaFactor + 8 * factor - 1) / (8 * factor) * factor;
                blockRows[c] = ((height * factor + lumaFactor - 1) / lumaFactor + 8 * factor - 1) / (8 * factor) * factor;
                arrays[c] = cinfo.mem->request_virt_barray(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, TRUE,
                                                           JDIMENSION(blocksWide[c]), JDIMENSION(blockRows[c]), JDIMENSION(factor));
            }
            cinfo.mem->realize_virt_arrays(reinterpret_cast<j_common_ptr>(&cinfo));
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < blockRows[c]; ++r) {
                    JBLOCKROW row = cinfo.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&cinfo), arrays[c],
                                                                  JDIMENSION(r), 1, TRUE)[0];
                    for (int b = 0; b < blocksWide[c]; ++b) {
                        // Flat blocks, blocks with only their first row, sparse and full ones.
                        const int kind = int(random() % 4);
                        for (int k = 0; k < 64; ++k) {
                            const bool used = kind == 0 ? k == 0 : kind == 1 ? k < 8 : kind == 2 ? random() % 5 == 0 : true;
                            row[b][k] = used ? JCOEF(int(random() % 65535) - 32767) : 0;
                        }
                    }
                }
            jpeg_write_coefficients(&cinfo, arrays);
        });
}

Bytes Cut(Bytes bytes, double keep)
{
    bytes.resize(size_t(double(bytes.size()) * keep));
    return bytes;
}

// A frame header inside the entropy-coded data: the scan ends there, the rest is filled in,
// and the marker fails the decoding after the last row.
Bytes WithStrayFrameHeader(Bytes bytes)
{
    const size_t at = bytes.size() * 2 / 3;
    bytes[at] = 0xFF, bytes[at + 1] = 0xC0;
    return bytes;
}

Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The JPEG files of a folder.
std::vector<TestFile> FilesIn(const std::filesystem::path& folder)
{
    std::vector<TestFile> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        Bytes data = ReadFile(entry.path());
        if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8)
            files.push_back({entry.path().filename().string(), std::move(data)});
    }
    return files;
}

struct Decoded {
    JpegOutcome Outcome;
    Bytes Pixels;
};

// Rows of a buffer filled with a pattern, so that rows nobody writes show.
struct Picture24 {
    Bytes Pixels;
    std::vector<uint8_t*> Rows;
    size_t RowSize;

    Picture24(int width, int height) : Pixels(size_t(width) * 3 * size_t(height), 0xA5), RowSize(size_t(width) * 3)
    {
        for (int y = 0; y < height; ++y)
            Rows.push_back(Pixels.data() + size_t(y) * RowSize);
    }
};

Decoded ByTheLibrary(const Bytes& data)
{
    JpegHeader header;
    ReadJpegHeader(data, header);
    Picture24 picture(header.Width, header.Height);
    JpegPalette palette;
    const JpegOutcome outcome = DecodeJpeg(data, JpegOutput::Bgr24, picture.Rows.data(), palette, {.Parts = 1});
    return {outcome, std::move(picture.Pixels)};
}

Decoded Pipelined(const Bytes& data, const JpegPipelinePlan& plan)
{
    Picture24 picture(plan.Layout.Width, plan.Layout.Height);
    const JpegOutcome outcome = DecodeJpegPipelined(data, plan, picture.Rows.data());
    return {outcome, std::move(picture.Pixels)};
}

// Rows handed over, each copied to its place; every row must come exactly once.
Decoded HandedOver(const Bytes& data, const JpegPipelinePlan& plan)
{
    Picture24 picture(plan.Layout.Width, plan.Layout.Height);
    std::vector<std::atomic<int>> arrivals(size_t(plan.Layout.Height));
    const JpegOutcome outcome = DecodeJpegPipelined(data, plan, [&](int from, int to, const uint8_t* const* rows) {
        for (int y = from; y < to; ++y) {
            ++arrivals[size_t(y)];
            std::copy_n(rows[y - from], picture.RowSize, picture.Rows[size_t(y)]);
        }
        return true;
    });
    for (int y = 0; y < plan.Layout.Height && outcome.Error.Code == 0; ++y)
        EXPECT_EQ(arrivals[size_t(y)], 1) << "row " << y;
    return {outcome, std::move(picture.Pixels)};
}

std::vector<JpegReconstructKernel> Kernels()
{
    std::vector<JpegReconstructKernel> kernels;
    for (JpegReconstructKernel kernel :
         {JpegReconstructKernel::Scalar, JpegReconstructKernel::Avx2, JpegReconstructKernel::Avx512})
        if (JpegReconstructKernelAvailable(kernel))
            kernels.push_back(kernel);
    return kernels;
}

void ExpectSameOutcome(const JpegOutcome& outcome, const JpegOutcome& reference)
{
    EXPECT_EQ(outcome.Error.Code, reference.Error.Code);
    EXPECT_EQ(outcome.Error.Text, reference.Error.Text);
    EXPECT_EQ(outcome.Warning.Code, reference.Warning.Code);
    EXPECT_EQ(outcome.Warning.Text, reference.Warning.Text);
}

void ExpectSamePixels(const Decoded& decoded, const Decoded& reference, size_t rowSize)
{
    ExpectSameOutcome(decoded.Outcome, reference.Outcome);
    if (decoded.Pixels == reference.Pixels)
        return;
    size_t at = 0;
    while (decoded.Pixels[at] == reference.Pixels[at])
        ++at;
    ADD_FAILURE() << "first difference in row " << at / rowSize << ", byte " << at % rowSize << ": "
                  << int(decoded.Pixels[at]) << " instead of " << int(reference.Pixels[at]);
}

// Decodes a file both ways: where the pipeline takes it, with each kernel, with no
// reconstruction thread, one and three, and handing rows over. True when it took it. Rows are
// compared where the library's decoder succeeds or fails only after its last row.
bool ExpectBothWaysAlike(const TestFile& file, bool rowsBeforeAnError = true)
{
    SCOPED_TRACE(file.Name);
    JpegPipelinePlan plan;
    if (!ReadReconstructibleLayout(file.Data, plan.Layout))
        return false;
    const Decoded reference = ByTheLibrary(file.Data);
    const size_t rowSize = size_t(plan.Layout.Width) * 3;
    const bool compareRows = reference.Outcome.Error.Code == 0 || rowsBeforeAnError;
    for (JpegReconstructKernel kernel : Kernels()) {
        plan.Kernel = kernel;
        for (int workers : {0, 1, 3}) {
            SCOPED_TRACE("kernel " + std::to_string(int(kernel)) + ", " + std::to_string(workers) + " workers");
            plan.Workers = workers;
            const Decoded pipelined = Pipelined(file.Data, plan);
            if (compareRows)
                ExpectSamePixels(pipelined, reference, rowSize);
            else
                ExpectSameOutcome(pipelined.Outcome, reference.Outcome);
        }
        plan.Workers = 2;
        const Decoded handedOver = HandedOver(file.Data, plan);
        if (compareRows)
            ExpectSamePixels(handedOver, reference, rowSize);
        else
            ExpectSameOutcome(handedOver.Outcome, reference.Outcome);
    }
    return true;
}

std::filesystem::path TestData() { return TINTARA_JPEG_DATA; }

TEST(JpegPipeline, MatchesTheLibraryOnTheTestDataAndTheFuzzCorpus)
{
    std::vector<TestFile> files = FilesIn(TestData());
    for (const char* corpus : {"jpeg", "graphic"}) {
        std::vector<TestFile> more = FilesIn(std::filesystem::path(TINTARA_FUZZ_CORPUS) / corpus);
        std::move(more.begin(), more.end(), std::back_inserter(files));
    }
    ASSERT_GE(files.size(), 10u);
    int taken = 0;
    for (const TestFile& file : files)
        taken += ExpectBothWaysAlike(file, false);
    // The sequential colour ones: 4:2:0, 4:4:4, odd sizes, restarts, a cut file.
    EXPECT_GE(taken, 6);
}

// Every sampling the library upsamples (by two in either direction, by interpolation; by other
// factors and at widths of two samples or fewer, by replication), at sizes from one pixel to
// 4097 x 3, odd and even, within one MCU and across several.
TEST(JpegPipeline, MatchesTheLibraryAtEverySamplingAndSize)
{
    const int samplings[][3][2] = {
        {{1, 1}, {1, 1}, {1, 1}},  // 4:4:4
        {{2, 1}, {1, 1}, {1, 1}},  // 4:2:2
        {{2, 2}, {1, 1}, {1, 1}},  // 4:2:0
        {{1, 2}, {1, 1}, {1, 1}},  // 4:4:0
        {{4, 1}, {1, 1}, {1, 1}},  // 4:1:1
        {{4, 2}, {1, 1}, {1, 1}},  // 4:1:0
        {{1, 4}, {1, 1}, {1, 1}},
        {{3, 1}, {1, 1}, {1, 1}},
        {{2, 2}, {2, 1}, {2, 1}},  // chroma halved down only
        {{2, 2}, {1, 2}, {1, 2}},  // chroma halved across only
        {{2, 2}, {2, 2}, {1, 1}},  // one chroma full, one halved
        {{1, 1}, {2, 2}, {2, 2}},  // luma the smaller
    };
    const int sizes[][2] = {{1, 1}, {2, 2}, {3, 5}, {5, 3}, {4, 9}, {17, 13}, {16, 16}, {33, 31},
                            {64, 48}, {97, 66}, {4097, 3}, {3, 203}};
    for (const auto& sampling : samplings) {
        for (const auto& size : sizes) {
            Encoding e{size[0], size[1]};
            std::copy(&sampling[0][0], &sampling[0][0] + 6, &e.Sampling[0][0]);
            const std::string name = std::to_string(sampling[0][0]) + "x" + std::to_string(sampling[0][1]) + ","
                                     + std::to_string(sampling[1][0]) + "x" + std::to_string(sampling[1][1]) + ","
                                     + std::to_string(sampling[2][0]) + "x" + std::to_string(sampling[2][1]) + " at "
                                     + std::to_string(size[0]) + "x" + std::to_string(size[1]);
            EXPECT_TRUE(ExpectBothWaysAlike({name, Encode(e)})) << name;
        }
    }
}

TEST(JpegPipeline, MatchesTheLibraryWithEveryCodingAndSegment)
{
    const auto with = [](Encoding e, auto&& change) {
        change(e);
        return Encode(e);
    };
    const Encoding base{203, 157};
    const std::vector<TestFile> files = {
        {"restart every MCU", with(base, [](Encoding& e) { e.RestartMcus = 1; })},
        {"restart every 7 MCUs, 4:4:4", with(base, [](Encoding& e) { e.RestartMcus = 7, e.Sampling[0][0] = e.Sampling[0][1] = 1; })},
        {"16-bit quantisation tables", with(base, [](Encoding& e) { e.Quality = 3; })},
        {"quality 1, 4:2:2", with(base, [](Encoding& e) { e.Quality = 1, e.Sampling[0][1] = 1; })},
        {"quality 100", with(base, [](Encoding& e) { e.Quality = 100; })},
        {"arithmetic coding", with(base, [](Encoding& e) { e.Arithmetic = true; })},
        {"arithmetic coding with restarts", with(base, [](Encoding& e) { e.Arithmetic = true, e.RestartMcus = 3; })},
        {"ICC profile", with(base, [](Encoding& e) { e.IccBytes = 3000; })},
        {"ICC profile in three segments", with(base, [](Encoding& e) { e.IccBytes = 150000; })},
        {"EXIF", with(base, [](Encoding& e) { e.Exif = true; })},
        {"EXIF and ICC, 4:4:0", with(base, [](Encoding& e) { e.Exif = true, e.IccBytes = 500, e.Sampling[0][0] = 1; })},
    };
    for (const TestFile& file : files)
        EXPECT_TRUE(ExpectBothWaysAlike(file)) << file.Name;
}

// Damaged files: the missing data decodes alike, and the error after the last row is the same.
TEST(JpegPipeline, MatchesTheLibraryOnDamagedFiles)
{
    const Bytes s420 = Encode({203, 157});
    const Bytes s444 = Encode({.Width = 150, .Height = 99, .Sampling = {{1, 1}, {1, 1}, {1, 1}}});
    const std::vector<TestFile> files = {
        {"cut in the first row", Cut(s420, 0.1)},
        {"cut half way", Cut(s420, 0.5)},
        {"cut before the end marker", Cut(s420, 0.999)},
        {"cut half way, 4:4:4", Cut(s444, 0.5)},
        {"stray frame header", WithStrayFrameHeader(s420)},
    };
    for (const TestFile& file : files)
        EXPECT_TRUE(ExpectBothWaysAlike(file)) << file.Name;
    EXPECT_EQ(ByTheLibrary(files.back().Data).Outcome.Error.Code, JERR_SOF_DUPLICATE);
    EXPECT_NE(ByTheLibrary(files[1].Data).Outcome.Warning.Code, 0);  // the cut half way
}

TEST(JpegPipeline, MatchesTheLibraryOnCoefficientsNoEncoderWrites)
{
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        const int factor = seed % 2 == 0 ? 2 : 1;
        const std::string name = "seed " + std::to_string(seed);
        EXPECT_TRUE(ExpectBothWaysAlike({name, Crafted(61 + int(seed) * 10, 45 + int(seed) * 6, factor, seed)})) << name;
    }
}

// Files the pipeline leaves to the library's decoder, and the threads and sizes it plans.
TEST(JpegPipeline, PlansOnlySequentialColourFilesLargeEnough)
{
    const auto plans = [](const Bytes& data, int parts) {
        JpegPipelinePlan plan;
        return PlanJpegPipeline(data, parts, plan) ? plan.Workers : 0;
    };
    const Bytes large = Encode({600, 500});
    EXPECT_EQ(plans(large, 2), 1);
    EXPECT_EQ(plans(large, 4), 3);
    EXPECT_EQ(plans(large, 1), 0);  // one processor: the library's decoder
    EXPECT_EQ(plans(Encode({200, 150}), 2), 0);
    EXPECT_EQ(plans(Encode({.Width = 600, .Height = 500, .Progressive = true}), 2), 0);
    EXPECT_EQ(plans(Encode({.Width = 600, .Height = 500, .Components = 1, .Sampling = {{1, 1}}}), 2), 0);
    EXPECT_EQ(plans(ReadFile(TestData() / "cmyk.jpg"), 2), 0);
    EXPECT_EQ(plans(Bytes{0xFF, 0xD8, 0xFF}, 2), 0);
}

// A receiver that says stop ends the decoding however many threads reconstruct, the entropy
// decoder's thread too, which may be waiting for room in its ring: here the first thread to
// hand rows over is held inside the receiver until another one says stop, and the receiver
// says stop to every later call. No thread hands rows over again after being told stop.
TEST(JpegPipeline, StopsWhenTheReceiverSaysSo)
{
    const Bytes data = Encode({300, 700});
    JpegPipelinePlan plan;
    ASSERT_TRUE(PlanJpegPipeline(data, 2, plan));
    for (int workers : {1, 3}) {
        plan.Workers = workers;
        std::mutex mutex;
        std::condition_variable changed;
        std::thread::id held;
        bool stopped = false;
        std::set<std::thread::id> toldStop;
        const JpegOutcome outcome = DecodeJpegPipelined(data, plan, [&](int, int, const uint8_t* const*) {
            std::unique_lock lock(mutex);
            EXPECT_EQ(toldStop.count(std::this_thread::get_id()), 0u);
            if (held == std::thread::id()) {
                held = std::this_thread::get_id();
                changed.wait(lock, [&] { return stopped; });
            }
            stopped = true;
            changed.notify_all();
            toldStop.insert(std::this_thread::get_id());
            return false;
        });
        EXPECT_EQ(outcome.Error.Code, JpegStopped);
    }
    plan.Workers = 0;
    EXPECT_EQ(DecodeJpegPipelined(data, plan, [](int, int, const uint8_t* const*) { return false; }).Error.Code,
              JpegStopped);
}

}  // namespace
