/*
 * Wraps the library's decompressor, catching each fatal longjmp in RunDecompressor and turning it
 * into a JpegOutcome. RunDecompressor also registers the glue's add-on message and limits the
 * number of scans through its progress monitor. ConfigureOutput chooses how rows are decoded:
 * direct BGR or quantized 8-bit. ReadRows fills the caller's row pointers, optionally in steps
 * handed to a receiver.
 */
#include "JpegDecompressor.h"

#include "JpegErrorManager.h"

#include <algorithm>

namespace {

// The glue's own messages, numbered from JpegTooManyScans.
const char* const kGlueMessages[] = {"JPEG image has more than %d scans"};

// Called by the library before each step of reading the file's data: stops a file at its scan
// past JpegMostScans.
void LimitScans(j_common_ptr common)
{
    // Scans count from 1, so the file stops when its 501st scan begins.
    if (reinterpret_cast<j_decompress_ptr>(common)->input_scan_number > JpegMostScans) {
        common->err->msg_code = JpegTooManyScans;
        common->err->msg_parm.i[0] = JpegMostScans;
        common->err->error_exit(common);
    }
}

void Quantize(jpeg_decompress_struct& cinfo, boolean twoPass)
{
    cinfo.quantize_colors = TRUE;
    cinfo.desired_number_of_colors = 236;
    cinfo.two_pass_quantize = twoPass;
    cinfo.dither_mode = JDITHER_FS;
}

}  // namespace

JpegOutcome RunDecompressor(std::span<const uint8_t> data, const std::function<void(jpeg_decompress_struct&)>& steps)
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    // The add-on table lets format_message produce text for JpegTooManyScans, which is raised by
    // LimitScans.
    cinfo.err = InstallJpegErrorManager(err);
    err.pub.addon_message_table = kGlueMessages;
    err.pub.first_addon_message = JpegTooManyScans;
    err.pub.last_addon_message = JpegTooManyScans;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = LimitScans;
    JpegOutcome outcome;
    // error_exit jumps back here with a nonzero result: the object is destroyed and the formatted
    // text kept.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        outcome.Error = {err.pub.msg_code, err.errorText};
    } else {
        jpeg_create_decompress(&cinfo);
        cinfo.progress = &progress;
        // The source reads the span in place, so data must outlive the steps.
        jpeg_mem_src(&cinfo, data.data(), data.size());
        jpeg_read_header(&cinfo, TRUE);
        steps(cinfo);
        jpeg_destroy_decompress(&cinfo);
    }
    // Kept whether or not the decoding failed, so a damaged file reports both.
    if (err.warning != 0)
        outcome.Warning = {err.warning, err.warningText};
    return outcome;
}

void ConfigureOutput(jpeg_decompress_struct& cinfo, JpegOutput output)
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
    // Grey8 keeps the colour space the header chose; CopyPalette then reads one map row when it
    // has one component.
    case JpegOutput::Grey8:
        Quantize(cinfo, FALSE);
        break;
    case JpegOutput::Colour8:
        cinfo.out_color_space = JCS_RGB;
        Quantize(cinfo, TRUE);
        break;
    }
}

RowsRead ReadRows(jpeg_decompress_struct& cinfo, uint8_t* const* rows, JDIMENSION end,
                  const JpegRowsReady& rowsReady)
{
    // Example: asking for row 300 of a 240-row picture reads up to 240 and returns Bottom.
    end = std::min(end, cinfo.output_height);
    while (cinfo.output_scanline < end) {
        const JDIMENSION from = cinfo.output_scanline;
        // A step of N rows reads end minus from as N, N, and a shorter last call, each handed on.
        const JDIMENSION count = rowsReady ? std::min<JDIMENSION>(end - from, JpegRowsPerStep) : end - from;
        jpeg_read_scanlines(&cinfo, const_cast<JSAMPARRAY>(rows + from), count);
        if (rowsReady && !rowsReady(int(from), int(cinfo.output_scanline)))
            return RowsRead::Stopped;
    }
    return end == cinfo.output_height ? RowsRead::Bottom : RowsRead::BandEnd;
}
