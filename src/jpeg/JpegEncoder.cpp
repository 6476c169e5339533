#include "JpegEncoder.h"

#include "JpegErrorManager.h"
#include "JpegOutcome.h"

#include <jerror.h>

#include <algorithm>
#include <new>

// The compression object, its error manager and the file's bytes, which a destination of our
// own collects in a vector: the library never allocates them, so there is nothing of its to free
// after a failure. Each function below that calls the library is the one place that catches the
// library's longjmp for its call: it owns nothing with a destructor, and returns the fatal error,
// Code 0 for none.
struct JpegCompressor::State {
    jpeg_compress_struct cinfo;
    JpegErrorManager err;
    jpeg_destination_mgr destination;
    std::vector<uint8_t> file;
    bool created = false;
};

namespace {

// The file's first piece of memory; each further one doubles it.
constexpr size_t kFirstPiece = size_t{64} << 10;

JpegCompressor::State& StateOf(j_compress_ptr cinfo) { return *static_cast<JpegCompressor::State*>(cinfo->client_data); }

// Doubles the file's memory (or gives it its first piece); false when there is no memory for
// it. Nothing may be thrown through the library's calls.
bool Grow(std::vector<uint8_t>& file) noexcept
{
    try {
        file.resize(std::max(kFirstPiece, 2 * file.size()));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void StartBytes(j_compress_ptr cinfo)
{
    JpegCompressor::State& s = StateOf(cinfo);
    s.file.clear();
    if (!Grow(s.file))
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    s.destination.next_output_byte = s.file.data();
    s.destination.free_in_buffer = s.file.size();
}

// The library filled the whole vector (and ignores free_in_buffer here): it is made larger.
boolean MoreBytes(j_compress_ptr cinfo)
{
    JpegCompressor::State& s = StateOf(cinfo);
    const size_t used = s.file.size();
    if (!Grow(s.file))
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    s.destination.next_output_byte = s.file.data() + used;
    s.destination.free_in_buffer = s.file.size() - used;
    return TRUE;
}

void EndBytes(j_compress_ptr cinfo)
{
    JpegCompressor::State& s = StateOf(cinfo);
    s.file.resize(s.file.size() - s.destination.free_in_buffer);
}

JpegMessage StartFile(JpegCompressor::State& s, int width, int height, int quality, const JpegFileExtras& extras)
{
    s.cinfo.err = InstallJpegErrorManager(s.err);
    if (setjmp(s.err.jump))
        return {s.err.pub.msg_code, s.err.errorText};
    jpeg_create_compress(&s.cinfo);
    s.created = true;
    s.cinfo.client_data = &s;
    s.destination.init_destination = StartBytes;
    s.destination.empty_output_buffer = MoreBytes;
    s.destination.term_destination = EndBytes;
    s.cinfo.dest = &s.destination;
    s.cinfo.image_width = JDIMENSION(width);
    s.cinfo.image_height = JDIMENSION(height);
    s.cinfo.input_components = 3;
    s.cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&s.cinfo);
    jpeg_set_quality(&s.cinfo, quality, TRUE);
    if (extras.dpiX > 0 && extras.dpiY > 0) {
        s.cinfo.density_unit = 1;
        s.cinfo.X_density = UINT16(extras.dpiX);
        s.cinfo.Y_density = UINT16(extras.dpiY);
    }
    jpeg_start_compress(&s.cinfo, TRUE);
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
}

void JpegCompressor::WriteRows(const uint8_t* const* rows, int count) { Check(WriteScanlines(*state_, rows, count)); }

std::vector<uint8_t> JpegCompressor::Finish()
{
    Check(FinishFile(*state_));
    return std::move(state_->file);
}
