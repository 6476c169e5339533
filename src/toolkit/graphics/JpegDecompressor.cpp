#include "JpegDecompressor.h"

#include "JpegErrorManager.h"

int RunDecompressor(std::span<const uint8_t> data, const std::function<void(jpeg_decompress_struct&)>& steps)
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    cinfo.err = InstallJpegErrorManager(err);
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
