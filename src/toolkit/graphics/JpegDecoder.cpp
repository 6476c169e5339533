#include "JpegDecoder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <system_error>
#include <thread>

#include <jpeglib.h>
#include <sched.h>

namespace {

// The library reports a fatal error through error_exit, which must not return: jump back
// to the setjmp of the function that started the library call.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void JumpOut(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings (damaged or short data) are ignored: the decoder fills what is missing.
void IgnoreMessage(j_common_ptr, int) {}

jpeg_error_mgr* Install(ErrorManager& err)
{
    jpeg_error_mgr* pub = jpeg_std_error(&err.pub);
    pub->error_exit = JumpOut;
    pub->emit_message = IgnoreMessage;
    return pub;
}

void Quantize(jpeg_decompress_struct& cinfo, boolean twoPass)
{
    cinfo.quantize_colors = TRUE;
    cinfo.desired_number_of_colors = 236;
    cinfo.two_pass_quantize = twoPass;
    cinfo.dither_mode = JDITHER_FS;
}

void Configure(jpeg_decompress_struct& cinfo, JpegOutput output)
{
    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = TRUE;
    cinfo.do_block_smoothing = TRUE;
    cinfo.buffered_image = FALSE;
    switch (output) {
    case JpegOutput::Bgr24:
        // Four-component (CMYK, YCCK) files have no conversion to this space: the library
        // stops with JERR_CONVERSION_NOTIMPL, reported like any other decoding failure.
        cinfo.out_color_space = JCS_EXT_BGR;
        break;
    case JpegOutput::Grey8:
        Quantize(cinfo, FALSE);
        break;
    case JpegOutput::Colour8:
        cinfo.out_color_space = JCS_RGB;
        Quantize(cinfo, TRUE);
        break;
    }
}

void CopyPalette(const jpeg_decompress_struct& cinfo, JpegPalette& palette)
{
    const bool grey = cinfo.out_color_components == 1;
    palette.Count = cinfo.actual_number_of_colors;
    for (int i = 0; i < palette.Count; ++i) {
        palette.Red[i] = cinfo.colormap[0][i];
        palette.Green[i] = cinfo.colormap[grey ? 0 : 1][i];
        palette.Blue[i] = cinfo.colormap[grey ? 0 : 2][i];
    }
}

// The one place that catches the library's longjmp, as the library's own example does: this
// function owns nothing but the decompression object and its error manager, and `steps` (run on
// a decompressor that has read the headers of `data`) keeps no C++ object with a destructor
// alive across a library call. Returns 0 or the fatal error's message code.
int RunDecompressor(std::span<const uint8_t> data,
                    const std::function<void(jpeg_decompress_struct&)>& steps)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = Install(err);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return err.pub.msg_code;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), data.size());
    jpeg_read_header(&cinfo, TRUE);
    steps(cinfo);
    jpeg_destroy_decompress(&cinfo);
    return 0;
}

// Reads rows [first, end) of a decompressor that has read the headers, `end` clipped to the
// picture; the band that reaches the bottom also reads the file to its end, where one
// decompressor would meet any error after the last scan.
void DecodeRows(jpeg_decompress_struct& cinfo, JpegOutput output, uint8_t* const* rows,
                JDIMENSION first, JDIMENSION end)
{
    Configure(cinfo, output);
    jpeg_start_decompress(&cinfo);
    end = std::min(end, cinfo.output_height);
    if (first > 0)
        jpeg_skip_scanlines(&cinfo, first);
    // Straight into the caller's rows, as many as the library will give per call.
    while (cinfo.output_scanline < end) {
        jpeg_read_scanlines(&cinfo, const_cast<JSAMPARRAY>(rows + cinfo.output_scanline),
                            end - cinfo.output_scanline);
    }
    if (end == cinfo.output_height)
        jpeg_finish_decompress(&cinfo);
}

int DecodeBand(std::span<const uint8_t> data, uint8_t* const* rows, int first, int end)
{
    return RunDecompressor(data, [&](jpeg_decompress_struct& cinfo) {
        DecodeRows(cinfo, JpegOutput::Bgr24, rows, first, end);
    });
}

// How much more entropy decoding weighs than the rest of the work (inverse DCT, upsampling,
// colour conversion) per byte of file per pixel, measured with libjpeg-turbo's SIMD decoder.
constexpr double kEntropyWeightPerBytePerPixel = 3.4;

// Below this many pixels a picture decodes faster on one thread than the bands' threads and
// extra decompressors cost.
constexpr int kMinPixelsToSplit = 512 * 512;

int ProcessorsAvailable()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&set));
}

int ReadBandLayout(std::span<const uint8_t> data, JpegBandLayout& layout)
{
    return RunDecompressor(data, [&](jpeg_decompress_struct& cinfo) {
        layout.Height = static_cast<int>(cinfo.image_height);
        layout.Pixels = int64_t(cinfo.image_width) * cinfo.image_height;
        layout.McuRowHeight = cinfo.max_v_samp_factor * DCTSIZE;
        layout.AllScansFirst = cinfo.progressive_mode || cinfo.comps_in_scan < cinfo.num_components;
        layout.BytesPerPixel = double(data.size()) / double(std::max<int64_t>(layout.Pixels, 1));
    });
}

}  // namespace

int ReadJpegHeader(std::span<const uint8_t> data, JpegHeader& header)
{
    return RunDecompressor(data, [&header](jpeg_decompress_struct& cinfo) {
        header.Width = static_cast<int>(cinfo.image_width);
        header.Height = static_cast<int>(cinfo.image_height);
        header.Components = cinfo.num_components;
    });
}

int DecodeJpeg(std::span<const uint8_t> data, JpegOutput output, uint8_t* const* rows,
               JpegPalette& palette, const JpegDecodeOptions& options)
{
    if (output == JpegOutput::Bgr24 && options.Parts != 1) {
        JpegBandLayout layout;
        if (const int code = ReadBandLayout(data, layout))
            return code;
        const int parts = options.Parts > 0 ? options.Parts : ProcessorsAvailable();
        return DecodeJpegBands(data, rows, JpegBandStarts(layout, parts));
    }
    return RunDecompressor(data, [&](jpeg_decompress_struct& cinfo) {
        DecodeRows(cinfo, output, rows, 0, cinfo.image_height);
        if (cinfo.quantize_colors)
            CopyPalette(cinfo, palette);
    });
}

std::vector<int> JpegBandStarts(const JpegBandLayout& layout, int parts)
{
    const int mcuRows = (layout.Height + layout.McuRowHeight - 1) / layout.McuRowHeight;
    const int bands = layout.Pixels < kMinPixelsToSplit ? 1 : std::clamp(parts, 1, mcuRows);
    // Band k (of n) entropy-decodes everything above its last row but renders only its own
    // rows. With r the rendering's share of one decompressor's work, the bands take equal time
    // when band k ends at height x (1 - r^k) / (1 - r^n). When every band decodes all scans
    // before its first row, only the rendering is shared: equal bands.
    const double render = layout.AllScansFirst
        ? 1.0
        : 1.0 / (1.0 + kEntropyWeightPerBytePerPixel * layout.BytesPerPixel);
    std::vector<int> starts = {0};
    for (int k = 1; k < bands; ++k) {
        const double share = render >= 1.0 ? double(k) / bands
                                           : (1 - std::pow(render, k)) / (1 - std::pow(render, bands));
        const int mcuRow = static_cast<int>(std::lround(share * mcuRows));
        if (mcuRow * layout.McuRowHeight > starts.back() && mcuRow < mcuRows)
            starts.push_back(mcuRow * layout.McuRowHeight);
    }
    return starts;
}

int DecodeJpegBands(std::span<const uint8_t> data, uint8_t* const* rows,
                    std::span<const int> bandStarts)
{
    const size_t bands = bandStarts.size();
    std::vector<int> codes(bands, 0);
    const auto decode = [&](size_t band) {
        codes[band] = DecodeBand(data, rows, bandStarts[band],
                                 band + 1 < bands ? bandStarts[band + 1] : INT_MAX);
    };
    std::vector<std::thread> threads;
    std::vector<size_t> unstarted;
    for (size_t band = 1; band < bands; ++band) {
        try {
            threads.emplace_back(decode, band);
        } catch (const std::system_error&) {
            unstarted.push_back(band);
        }
    }
    decode(0);
    for (size_t band : unstarted)
        decode(band);
    for (std::thread& thread : threads)
        thread.join();
    const auto failed = std::find_if(codes.begin(), codes.end(), [](int code) { return code != 0; });
    return failed == codes.end() ? 0 : *failed;
}
