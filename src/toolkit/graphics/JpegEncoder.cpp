/*
 * Writes 24-bit blue-green-red rows as a JPEG file in memory through libjpeg-turbo:
 * JpegCompressor's constructor starts the file, WriteRows feeds it rows and Finish completes it
 * and copies out the library's buffer. Each of these calls a small function that arms its own
 * setjmp before calling the library, so a fatal error comes back as a message that Check raises
 * only after the jump. EncodeJpeg runs that sequence over a whole bitmap.
 */
#include "JpegEncoder.h"

#include "JpegErrorManager.h"
#include "JpegImage.h"

#include <cstdlib>
#include <stdexcept>

// The compression object, its error manager and the library's output buffer (malloc'd by the
// library, also on failure). Each function below that calls the library is the one place that
// catches the library's longjmp for its call: it owns nothing with a destructor, and returns
// the fatal error, Code 0 for none.
struct JpegCompressor::State {
    jpeg_compress_struct cinfo;
    JpegErrorManager err;
    // Set by jpeg_mem_dest and freed by the destructor with free, whether or not Finish ran.
    unsigned char* file = nullptr;
    unsigned long size = 0;
    // Lets the destructor destroy only an object that jpeg_create_compress actually set up.
    bool created = false;
};

namespace {

JpegMessage StartFile(JpegCompressor::State& s, int width, int height, int quality, const JpegFileExtras& extras)
{
    s.cinfo.err = InstallJpegErrorManager(s.err);
    // Armed before jpeg_create_compress so that a failure there also returns here.
    if (setjmp(s.err.jump))
        return {s.err.pub.msg_code, s.err.errorText};
    jpeg_create_compress(&s.cinfo);
    s.created = true;
    jpeg_mem_dest(&s.cinfo, &s.file, &s.size);
    s.cinfo.image_width = JDIMENSION(width);
    s.cinfo.image_height = JDIMENSION(height);
    s.cinfo.input_components = 3;
    s.cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&s.cinfo);
    jpeg_set_quality(&s.cinfo, quality, TRUE);
    // Density unit 1 is dots per inch; unless both values are positive, the library's default
    // density stays.
    if (extras.dpiX > 0 && extras.dpiY > 0) {
        s.cinfo.density_unit = 1;
        s.cinfo.X_density = UINT16(extras.dpiX);
        s.cinfo.Y_density = UINT16(extras.dpiY);
    }
    jpeg_start_compress(&s.cinfo, TRUE);
    // Markers and the ICC profile can only be written after jpeg_start_compress and before the
    // first scanline.
    for (const auto& [code, bytes] : extras.markers)
        jpeg_write_marker(&s.cinfo, code, bytes.data(), unsigned(bytes.size()));
    if (!extras.icc.empty())
        jpeg_write_icc_profile(&s.cinfo, extras.icc.data(), unsigned(extras.icc.size()));
    return {};
}

JpegMessage WriteScanlines(JpegCompressor::State& s, const uint8_t* const* rows, int count)
{
    if (setjmp(s.err.jump))
        return {s.err.pub.msg_code, s.err.errorText};
    // jpeg_write_scanlines may take fewer rows than offered, so the loop resumes at rows + done
    // until all count rows are in.
    for (int done = 0; done < count;)
        done += int(jpeg_write_scanlines(&s.cinfo, const_cast<JSAMPARRAY>(rows + done), JDIMENSION(count - done)));
    return {};
}

JpegMessage FinishFile(JpegCompressor::State& s)
{
    if (setjmp(s.err.jump))
        return {s.err.pub.msg_code, s.err.errorText};
    jpeg_finish_compress(&s.cinfo);
    return {};
}

void Check(const JpegMessage& error)
{
    if (error.Code != 0)
        RaiseJpegError(error);
}

}  // namespace

JpegCompressor::JpegCompressor(int width, int height, int quality, const JpegFileExtras& extras)
    : state_(std::make_unique<State>())
{
    Check(StartFile(*state_, width, height, quality, extras));
}

JpegCompressor::~JpegCompressor()
{
    if (state_->created)
        jpeg_destroy_compress(&state_->cinfo);
    std::free(state_->file);
}

void JpegCompressor::WriteRows(const uint8_t* const* rows, int count) { Check(WriteScanlines(*state_, rows, count)); }

std::vector<uint8_t> JpegCompressor::Finish()
{
    Check(FinishFile(*state_));
    // Copies size bytes; the library's buffer stays in State until the destructor frees it.
    return {state_->file, state_->file + state_->size};
}

std::vector<uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality)
{
    // Checked before emptiness, so an empty bitmap with the wrong depth still throws.
    if (bitmap.BitsPerPixel() != 24)
        throw std::invalid_argument("EncodeJpeg: the bitmap must have 24 bits per pixel");
    if (bitmap.Empty())
        return {};
    std::vector<const uint8_t*> rows(size_t(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y)
        rows[size_t(y)] = bitmap.ScanLine(y);
    JpegCompressor compressor(bitmap.Width(), bitmap.Height(), quality, {});
    compressor.WriteRows(rows.data(), bitmap.Height());
    return compressor.Finish();
}
