#include "JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <functional>

#include <jpeglib.h>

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
               JpegPalette& palette)
{
    return RunDecompressor(data, [&](jpeg_decompress_struct& cinfo) {
        Configure(cinfo, output);
        jpeg_start_decompress(&cinfo);
        // Straight into the caller's rows, as many as the library will give per call.
        while (cinfo.output_scanline < cinfo.output_height) {
            jpeg_read_scanlines(&cinfo, const_cast<JSAMPARRAY>(rows + cinfo.output_scanline),
                                cinfo.output_height - cinfo.output_scanline);
        }
        if (cinfo.quantize_colors)
            CopyPalette(cinfo, palette);
        jpeg_finish_decompress(&cinfo);
    });
}
