#include "JpegDecompressor.h"

#include "JpegErrorManager.h"

namespace {

// The glue's own messages, numbered from JpegTooManyScans.
const char* const kGlueMessages[] = {"JPEG image has more than %d scans"};

// Called by the library before each step of reading the file's data: stops a file at its scan
// past JpegMostScans.
void LimitScans(j_common_ptr common)
{
    if (reinterpret_cast<j_decompress_ptr>(common)->input_scan_number > JpegMostScans) {
        common->err->msg_code = JpegTooManyScans;
        common->err->msg_parm.i[0] = JpegMostScans;
        common->err->error_exit(common);
    }
}

}  // namespace

JpegOutcome RunDecompressor(std::span<const uint8_t> data, const std::function<void(jpeg_decompress_struct&)>& steps)
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    cinfo.err = InstallJpegErrorManager(err);
    err.pub.addon_message_table = kGlueMessages;
    err.pub.first_addon_message = JpegTooManyScans;
    err.pub.last_addon_message = JpegTooManyScans;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = LimitScans;
    JpegOutcome outcome;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        outcome.Error = {err.pub.msg_code, err.errorText};
    } else {
        jpeg_create_decompress(&cinfo);
        cinfo.progress = &progress;
        jpeg_mem_src(&cinfo, data.data(), data.size());
        jpeg_read_header(&cinfo, TRUE);
        steps(cinfo);
        jpeg_destroy_decompress(&cinfo);
    }
    if (err.warning != 0)
        outcome.Warning = {err.warning, err.warningText};
    return outcome;
}
