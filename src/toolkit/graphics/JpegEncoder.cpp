#include "JpegEncoder.h"

#include "JpegErrorManager.h"
#include "JpegImage.h"

#include <cstdlib>
#include <stdexcept>

namespace {

// The one place that catches the library's longjmp for the encoder: it owns nothing but the
// compression object and its error manager. The compressed file lands in *file (malloc'd by
// the library, also on failure). Returns the fatal error, Code 0 for none.
JpegMessage Compress(const JSAMPROW* rows, int width, int height, int quality, unsigned char** file, unsigned long* size)
{
    jpeg_compress_struct cinfo;
    JpegErrorManager err;
    cinfo.err = InstallJpegErrorManager(err);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return {err.pub.msg_code, err.errorText};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, file, size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
        jpeg_write_scanlines(&cinfo, const_cast<JSAMPARRAY>(rows + cinfo.next_scanline), cinfo.image_height - cinfo.next_scanline);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return {};
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality)
{
    if (bitmap.BitsPerPixel() != 24)
        throw std::invalid_argument("EncodeJpeg: the bitmap must have 24 bits per pixel");
    if (bitmap.Empty())
        return {};
    std::vector<JSAMPROW> rows(size_t(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y)
        rows[size_t(y)] = const_cast<JSAMPROW>(bitmap.ScanLine(y));
    unsigned char* file = nullptr;
    unsigned long size = 0;
    const JpegMessage error = Compress(rows.data(), bitmap.Width(), bitmap.Height(), quality, &file, &size);
    std::vector<uint8_t> bytes;
    if (error.Code == 0)
        bytes.assign(file, file + size);
    std::free(file);
    if (error.Code != 0)
        RaiseJpegError(error);
    return bytes;
}
