// Decoding a JPEG in bands, each by its own decompressor on its own thread, against one
// decompressor: the same rows byte for byte, the same error and the same first warning, over
// files of every layout the library cuts differently, at every band boundary and at several
// band counts.
#include "JpegBands.h"
#include "JpegDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace {

struct Encoding {
    const char* Name;
    int Width, Height;
    int LumaH = 2, LumaV = 2;  // luma sampling factors: 2x2 is 4:2:0, 2x1 4:2:2, 1x1 4:4:4
    bool Progressive = false;
    int RestartRows = 0, RestartMcus = 0;
    bool Arithmetic = false;
    int Quality = 85;
};

// Gradients, a sharp-edged square and noise from a fixed seed: every kind of block.
std::vector<uint8_t> PhotoLike(int width, int height)
{
    std::vector<uint8_t> rgb;
    uint32_t seed = 7;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525 + 1013904223;
            const int noise = int(seed >> 27) - 16;
            const bool square = x > width / 4 && x < width / 2 && y > height / 3;
            rgb.push_back(uint8_t(x * 255 / width + (square ? 60 : 0)));
            rgb.push_back(uint8_t(y * 255 / height + noise));
            rgb.push_back(uint8_t((x + y) * 3 + (square ? 0 : noise)));
        }
    }
    return rgb;
}

std::vector<uint8_t> Encode(const Encoding& e)
{
    const std::vector<uint8_t> rgb = PhotoLike(e.Width, e.Height);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = e.Width;
    cinfo.image_height = e.Height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, e.Quality, TRUE);
    cinfo.comp_info[0].h_samp_factor = e.LumaH;
    cinfo.comp_info[0].v_samp_factor = e.LumaV;
    cinfo.restart_in_rows = e.RestartRows;
    cinfo.restart_interval = e.RestartMcus;
    cinfo.arith_code = e.Arithmetic;
    if (e.Progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(&rgb[size_t(cinfo.next_scanline) * e.Width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> jpeg(out, out + size);
    std::free(out);
    return jpeg;
}

// Cut inside the entropy-coded data: the decoder warns and fills in the rest.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, double keep)
{
    bytes.resize(size_t(bytes.size() * keep));
    return bytes;
}

// A second frame header in the middle of the entropy-coded data: the decoder stops reading the
// scan there, fills in the rest, and fails when it reads the marker after the last row.
std::vector<uint8_t> WithStrayFrameHeader(std::vector<uint8_t> bytes)
{
    const size_t at = bytes.size() / 2;
    bytes[at] = 0xFF, bytes[at + 1] = 0xC0;
    return bytes;
}

struct BandFile {
    std::string Name;
    std::vector<uint8_t> Bytes;
    int Code = 0;     // the error of one decompressor
    int Warning = 0;  // its first warning
    int Height = 0;
    int McuRowHeight = 0;
};

void PrintTo(const BandFile& f, std::ostream* out) { *out << f.Name; }

BandFile Make(const Encoding& e) { return {e.Name, Encode(e), 0, 0, e.Height, 8 * e.LumaV}; }

BandFile Make(const char* name, const Encoding& e, std::vector<uint8_t> bytes, int code, int warning)
{
    return {name, std::move(bytes), code, warning, e.Height, 8 * e.LumaV};
}

std::vector<BandFile> Files()
{
    const Encoding s420{"baseline 4:2:0, 203x157", 203, 157};
    const Encoding progressive{"progressive 4:2:0", 203, 157, 2, 2, true};
    return {
        Make({"baseline 4:4:4", 203, 157, 1, 1}),
        Make({"baseline 4:2:2", 203, 157, 2, 1}),
        Make({"baseline 4:4:0", 203, 157, 1, 2}),
        Make(s420),
        Make({"4:2:0, 200x160", 200, 160}),
        Make({"4:2:0, restart every MCU row", 203, 157, 2, 2, false, 1}),
        Make({"4:2:0, restart every 5 MCUs", 203, 157, 2, 2, false, 0, 5}),
        Make({"4:4:4, restart every 3 MCUs", 203, 157, 1, 1, false, 0, 3}),
        Make({"arithmetic 4:2:0", 203, 157, 2, 2, false, 0, 0, true}),
        Make(progressive),
        Make({"progressive 4:4:4, restarts", 203, 157, 1, 1, true, 0, 4}),
        Make({"4:2:0, one MCU row", 203, 16}),
        Make({"4:2:0, under one MCU row", 203, 9}),
        Make({"4:2:0, quality 100", 203, 157, 2, 2, false, 0, 0, false, 100}),
        Make("4:2:0 cut short", s420, Cut(Encode(s420), 0.6), 0, JWRN_JPEG_EOF),
        Make("progressive cut short", progressive, Cut(Encode(progressive), 0.5), 0, JWRN_JPEG_EOF),
        Make("progressive cut in the first scan", progressive, Cut(Encode(progressive), 0.15), 0, JWRN_JPEG_EOF),
        Make("4:2:0 failing part way", s420, WithStrayFrameHeader(Encode(s420)), JERR_SOF_DUPLICATE, JWRN_HIT_MARKER),
    };
}

using Pixels = std::vector<uint8_t>;

// Decodes into a buffer filled with a pattern, so rows a band failed to write show. No band
// starts: one decompressor.
JpegOutcome Decode(const BandFile& file, const std::vector<int>& starts, JpegBandYield yield,
                   Pixels& pixels, int& width)
{
    JpegHeader header;
    EXPECT_EQ(ReadJpegHeader(file.Bytes, header).Code, 0);
    width = header.Width;
    const size_t rowSize = size_t(header.Width) * 3;
    pixels.assign(rowSize * header.Height, 0xA5);
    std::vector<uint8_t*> rows(header.Height);
    for (int y = 0; y < header.Height; ++y)
        rows[y] = &pixels[y * rowSize];
    if (starts.empty()) {
        JpegPalette palette;
        return DecodeJpeg(file.Bytes, JpegOutput::Bgr24, rows.data(), palette, {.Parts = 1});
    }
    return DecodeJpegBands(file.Bytes, rows.data(), starts, yield);
}

struct Split {
    std::vector<int> Starts;
    JpegBandYield Yield = JpegBandYield::Never;
};

std::string Describe(const Split& split)
{
    static const char* const yields[] = {"when busy", "never", "always"};
    std::string text = std::string("giving up ") + yields[int(split.Yield)] + ", bands at";
    for (int start : split.Starts) {
        text += ' ';
        text += std::to_string(start);
    }
    return text;
}

// Band splits of a file, every band keeping its rows: two bands at every row (boundaries of
// MCU rows and inside them), three bands, four, and one band for every MCU row. The last two
// again with bands that give up and leave their rows to the bands above.
std::vector<Split> Splits(const BandFile& file)
{
    const int h = file.Height, mcu = file.McuRowHeight;
    std::vector<Split> splits;
    for (int s = 1; s < h; ++s)
        splits.push_back({{0, s}});
    for (int a = mcu; a < h; a += mcu) {
        for (int b = a + mcu; b < h; b += 3 * mcu)
            splits.push_back({{0, a, b}});
    }
    std::vector<int> everyMcuRow;
    for (int s = 0; s < h; s += mcu)
        everyMcuRow.push_back(s);
    std::vector<std::vector<int>> manyBands = {everyMcuRow};
    if (h > 4 * mcu)
        manyBands.push_back({0, mcu, 2 * mcu + 3, h - 1});
    for (const std::vector<int>& starts : manyBands) {
        for (JpegBandYield yield : {JpegBandYield::Never, JpegBandYield::Always, JpegBandYield::WhenBusy})
            splits.push_back({starts, yield});
    }
    return splits;
}

class JpegBands : public testing::TestWithParam<BandFile> {};

TEST_P(JpegBands, MatchOneDecompressorByteForByte)
{
    const BandFile& file = GetParam();
    Pixels single;
    int width = 0;
    const JpegOutcome one = Decode(file, {}, JpegBandYield::Never, single, width);
    ASSERT_EQ(one.Error.Code, file.Code);
    ASSERT_EQ(one.Warning.Code, file.Warning);
    for (const Split& split : Splits(file)) {
        SCOPED_TRACE(Describe(split));
        Pixels banded;
        const JpegOutcome outcome = Decode(file, split.Starts, split.Yield, banded, width);
        EXPECT_EQ(outcome.Error.Code, file.Code);
        EXPECT_EQ(outcome.Warning.Code, file.Warning);
        EXPECT_EQ(outcome.Warning.Text, one.Warning.Text);
        if (banded != single) {
            const size_t rowSize = size_t(width) * 3;
            size_t at = 0;
            while (banded[at] == single[at])
                ++at;
            ADD_FAILURE() << "first difference in row " << at / rowSize;
        }
    }
}

// Bands handing their rows over as they come, each band decoding into a ring of one step's
// rows, as a streaming caller does: every row arrives once, as one decompressor gives it, and a
// receiver that says stop stops the decoding.
TEST_P(JpegBands, HandOverTheirRowsAsTheyCome)
{
    const BandFile& file = GetParam();
    Pixels single;
    int width = 0;
    ASSERT_EQ(Decode(file, {}, JpegBandYield::Never, single, width).Error.Code, file.Code);
    const size_t rowSize = size_t(width) * 3;
    const int h = file.Height, mcu = file.McuRowHeight;
    std::vector<Split> splits = {{{0}}, {{0, h / 2 / mcu * mcu}}, {{0, mcu, 2 * mcu}}};
    std::vector<int> everyMcuRow;
    for (int s = 0; s < h; s += mcu)
        everyMcuRow.push_back(s);
    splits.push_back({everyMcuRow, JpegBandYield::Always});
    splits.push_back({everyMcuRow, JpegBandYield::Never});
    for (Split& split : splits) {
        split.Starts.erase(std::unique(split.Starts.begin(), split.Starts.end()), split.Starts.end());
        while (split.Starts.back() >= h)
            split.Starts.pop_back();
        SCOPED_TRACE(Describe(split));
        const std::vector<int>& starts = split.Starts;
        Pixels rings(rowSize * JpegRowsPerStep * starts.size());
        std::vector<uint8_t*> rows(h);
        for (int y = 0; y < h; ++y) {
            const size_t band = std::upper_bound(starts.begin(), starts.end(), y) - starts.begin() - 1;
            rows[y] = &rings[(band * JpegRowsPerStep + (y - starts[band]) % JpegRowsPerStep) * rowSize];
        }
        Pixels received(single.size(), 0xA5);
        std::vector<std::atomic<int>> arrivals(h);
        const auto receive = [&](int from, int to) {
            EXPECT_LE(to - from, JpegRowsPerStep);
            for (int y = from; y < to; ++y) {
                ++arrivals[y];
                std::copy_n(rows[y], rowSize, &received[y * rowSize]);
            }
            return true;
        };
        const JpegOutcome outcome = DecodeJpegBands(file.Bytes, rows.data(), starts, split.Yield, receive);
        EXPECT_EQ(outcome.Error.Code, file.Code);
        EXPECT_EQ(outcome.Warning.Code, file.Warning);
        EXPECT_TRUE(received == single);
        EXPECT_TRUE(std::all_of(arrivals.begin(), arrivals.end(), [](const std::atomic<int>& n) { return n <= 1; }));

        if (file.Code != 0 || h < 2 * JpegRowsPerStep)
            continue;
        // Each decompressor has a thread of its own: none may hand over rows once told to stop.
        std::mutex mutex;
        std::set<std::thread::id> stopped;
        const auto stopHalfWay = [&](int, int to) {
            std::lock_guard lock(mutex);
            EXPECT_EQ(stopped.count(std::this_thread::get_id()), 0u);
            if (to < h / 2)
                return true;
            stopped.insert(std::this_thread::get_id());
            return false;
        };
        EXPECT_EQ(DecodeJpegBands(file.Bytes, rows.data(), starts, split.Yield, stopHalfWay).Error.Code, JpegStopped);
    }
}

// Every output at every number of parts, through the decoder's own choice of bands, against
// one decompressor: colour splits (the picture is above the size that keeps one band), 8-bit
// outputs never do.
TEST(JpegDecodeParts, EveryOutputMatchesOneDecompressor)
{
    const std::vector<uint8_t> colour = Encode({"", 640, 482});
    for (JpegOutput output : {JpegOutput::Bgr24, JpegOutput::Colour8}) {
        const int pixelSize = output == JpegOutput::Bgr24 ? 3 : 1;
        const auto decode = [&](int parts, JpegPalette& palette) {
            Pixels pixels(size_t(640) * pixelSize * 482, 0xA5);
            std::vector<uint8_t*> rows(482);
            for (int y = 0; y < 482; ++y)
                rows[y] = &pixels[size_t(y) * 640 * pixelSize];
            EXPECT_EQ(DecodeJpeg(colour, output, rows.data(), palette, {.Parts = parts}).Error.Code, 0);
            return pixels;
        };
        JpegPalette onePalette;
        const Pixels one = decode(1, onePalette);
        for (int parts : {0, 2, 3, 7}) {
            SCOPED_TRACE(parts);
            JpegPalette palette;
            EXPECT_TRUE(decode(parts, palette) == one);
            EXPECT_EQ(palette.Count, onePalette.Count);
        }
    }
}

// The bands the decoder chooses for a 24-megapixel 4:2:0 photo and its variants.
TEST(JpegBandStarts, FinishTogetherOnMcuRowsAndOnlyWhereBandsPay)
{
    const JpegBandLayout photo{4000, 6000 * 4000, 16, false, 0.3};
    const std::vector<int> two = JpegBandStarts(photo, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], 0);
    EXPECT_EQ(two[1] % 16, 0);
    // Entropy decoding weighs about as much as the rest: the second band, which decodes the
    // first band's entropy-coded data too, gets about a third of the rows.
    EXPECT_GT(two[1], 4000 * 60 / 100);
    EXPECT_LT(two[1], 4000 * 72 / 100);

    JpegBandLayout noisy = photo;
    noisy.BytesPerPixel = 1.0;
    EXPECT_GT(JpegBandStarts(noisy, 2)[1], two[1]);  // the skip costs more: a shorter lower band
    // Work the caller does on each row handed over costs every band alike: a shorter upper band.
    EXPECT_LT(JpegBandStarts(photo, 2, 0.25)[1], two[1]);

    const std::vector<int> three = JpegBandStarts(photo, 3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_LT(three[1], three[2]);
    EXPECT_LT(three[1], two[1]);
    EXPECT_EQ(three[2] % 16, 0);
    EXPECT_LT(three[2] - three[1], three[1]);  // each band below is shorter

    JpegBandLayout progressive = photo;
    progressive.AllScansFirst = true;
    const JpegBandLayout small{256, 256 * 256, 16, false, 0.3};
    const JpegBandLayout twoMcuRows{20, 20000 * 20, 16, false, 0.3};
    EXPECT_EQ(JpegBandStarts(photo, 1), std::vector<int>{0});
    EXPECT_EQ(JpegBandStarts(progressive, 2), std::vector<int>{0});
    EXPECT_EQ(JpegBandStarts(small, 2), std::vector<int>{0});
    EXPECT_LE(JpegBandStarts(twoMcuRows, 8).size(), 2u);
    EXPECT_EQ(JpegBandStarts(photo, 64).size(), 4u);  // more bands would gain next to nothing
}

INSTANTIATE_TEST_SUITE_P(Files, JpegBands, testing::ValuesIn(Files()),
                         [](const testing::TestParamInfo<BandFile>& info) {
                             std::string name;
                             for (char c : info.param.Name)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
