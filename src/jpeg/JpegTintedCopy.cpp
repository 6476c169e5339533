#include "JpegTintedCopy.h"

#include "JpegErrorManager.h"
#include "JpegOutcome.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Message code 1001: registered with the library beside the glue's own JpegTooManyScans.
constexpr int kNotYCbCr = 1001;

// An APPn or COM segment as the new file holds it.
struct Segment {
    int marker;
    std::vector<uint8_t> data;
};

// The two objects of the copy, the library's output buffer (malloc'd by the library, also on
// failure) and the segments to write. The functions below that call the library each catch its
// longjmp for their calls, own nothing with a destructor, and return the fatal error, Code 0 for
// none.
struct Copy {
    jpeg_decompress_struct src;
    jpeg_compress_struct dst;
    JpegErrorManager srcErr, dstErr;
    jvirt_barray_ptr* coefficients = nullptr;
    jvirt_barray_ptr chroma[2] = {};  // a grey file's new chroma arrays
    unsigned char* initial = nullptr;  // ours, the size of the input with room to spare
    unsigned char* file = nullptr;     // the library's once it outgrows `initial`
    unsigned long size = 0;
    bool srcCreated = false, dstCreated = false;
    std::vector<Segment> segments;
};

JpegMessage Failure(const JpegErrorManager& err) { return {err.pub.msg_code, err.errorText}; }

void SaveMarkers(j_decompress_ptr src)
{
    jpeg_save_markers(src, JPEG_COM, 0xFFFF);
    for (int m = 0; m < 16; ++m)
        jpeg_save_markers(src, JPEG_APP0 + m, 0xFFFF);
}

JpegMessage ReadCoefficients(Copy& c, std::span<const uint8_t> file, bool keepMarkers)
{
    c.src.err = InstallJpegErrorManager(c.srcErr);
    c.dst.err = InstallJpegErrorManager(c.dstErr);
    if (setjmp(c.srcErr.jump))
        return Failure(c.srcErr);
    jpeg_create_decompress(&c.src);
    c.srcCreated = true;
    jpeg_mem_src(&c.src, file.data(), static_cast<unsigned long>(file.size()));
    if (keepMarkers)
        SaveMarkers(&c.src);
    jpeg_read_header(&c.src, TRUE);
    const bool grey = c.src.jpeg_color_space == JCS_GRAYSCALE && c.src.num_components == 1;
    if (!grey && !(c.src.jpeg_color_space == JCS_YCbCr && c.src.num_components == 3)) {
        c.srcErr.pub.msg_code = kNotYCbCr;
        std::strcpy(c.srcErr.errorText, "Only YCbCr or grey JPEG files can keep their luminance");
        return Failure(c.srcErr);
    }
    if (grey) {
        // Chroma arrays of the luminance's size, realized with it by jpeg_read_coefficients.
        const jpeg_component_info& y = c.src.comp_info[0];
        for (jvirt_barray_ptr& array : c.chroma)
            array = c.src.mem->request_virt_barray(reinterpret_cast<j_common_ptr>(&c.src), JPOOL_IMAGE, TRUE,
                                                   y.width_in_blocks, y.height_in_blocks, 1);
    }
    c.coefficients = jpeg_read_coefficients(&c.src);
    return {};
}

// The input's saved segments as `keep` has them written, asked before the writing starts, so
// that no longjmp of the library passes over them.
void KeepSegments(Copy& c, const JpegSegmentKeeper& keep)
{
    for (jpeg_saved_marker_ptr m = c.src.marker_list; m; m = m->next)
        if (std::optional<std::vector<uint8_t>> kept =
                keep(m->marker, {m->data, m->data_length}, int(c.src.image_width), int(c.src.image_height)))
            c.segments.push_back({m->marker, std::move(*kept)});
}

// A quantisation table slot the luminance does not use, holding the chroma's table (the
// luminance's for a grey file) with a DC step of 1.
int ChromaTable(Copy& c, bool grey)
{
    const int luma = c.dst.comp_info[0].quant_tbl_no;
    const int slot = luma == 1 ? 2 : 1;
    const JQUANT_TBL* model = c.dst.quant_tbl_ptrs[grey ? luma : c.dst.comp_info[1].quant_tbl_no];
    JQUANT_TBL* table = jpeg_alloc_quant_table(reinterpret_cast<j_common_ptr>(&c.dst));
    std::memcpy(table->quantval, model->quantval, sizeof table->quantval);
    table->quantval[0] = 1;
    c.dst.quant_tbl_ptrs[slot] = table;
    return slot;
}

// Every block of the component only its DC value.
void FillChroma(Copy& c, jvirt_barray_ptr array, const jpeg_component_info& component, int dc)
{
    const JDIMENSION rows = component.height_in_blocks, columns = component.width_in_blocks;
    for (JDIMENSION row = 0; row < rows; ++row) {
        JBLOCKARRAY blocks =
            c.src.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&c.src), array, row, 1, TRUE);
        for (JDIMENSION column = 0; column < columns; ++column) {
            std::memset(blocks[0][column], 0, sizeof(JBLOCK));
            blocks[0][column][0] = JCOEF(dc);
        }
    }
}

JpegMessage WriteCoefficients(Copy& c, int cb, int cr)
{
    if (setjmp(c.dstErr.jump))
        return Failure(c.dstErr);
    if (setjmp(c.srcErr.jump))
        return Failure(c.srcErr);
    jpeg_create_compress(&c.dst);
    c.dstCreated = true;
    jpeg_copy_critical_parameters(&c.src, &c.dst);
    const bool grey = c.src.num_components == 1;
    if (grey) {
        // Three components of one block each an MCU: a lone component's sampling factors mean
        // nothing, and the luminance's blocks stay as they are.
        const int luma = c.dst.comp_info[0].quant_tbl_no;
        jpeg_set_colorspace(&c.dst, JCS_YCbCr);
        for (int ci = 0; ci < 3; ++ci)
            c.dst.comp_info[ci].h_samp_factor = c.dst.comp_info[ci].v_samp_factor = 1;
        c.dst.comp_info[0].quant_tbl_no = luma;
    }
    const int slot = ChromaTable(c, grey);
    jvirt_barray_ptr arrays[3] = {c.coefficients[0], grey ? c.chroma[0] : c.coefficients[1],
                                  grey ? c.chroma[1] : c.coefficients[2]};
    const int tint[2] = {cb, cr};
    for (int ci = 1; ci < 3; ++ci) {
        c.dst.comp_info[ci].quant_tbl_no = slot;
        FillChroma(c, arrays[ci], grey ? c.src.comp_info[0] : c.src.comp_info[ci], 8 * tint[ci - 1]);
    }
    c.dst.restart_interval = c.src.restart_interval;
    c.dst.arith_code = c.src.arith_code;
    if (c.src.progressive_mode)
        jpeg_simple_progression(&c.dst);
    jpeg_mem_dest(&c.dst, &c.file, &c.size);  // starts in `initial`, so rarely grown and copied
    jpeg_write_coefficients(&c.dst, arrays);
    for (const Segment& m : c.segments) {
        const bool jfif = c.dst.write_JFIF_header && m.marker == JPEG_APP0 && m.data.size() >= 5 &&
                          std::memcmp(m.data.data(), "JFIF", 5) == 0;
        const bool adobe = c.dst.write_Adobe_marker && m.marker == JPEG_APP0 + 14 && m.data.size() >= 5 &&
                           std::memcmp(m.data.data(), "Adobe", 5) == 0;
        if (!jfif && !adobe)
            jpeg_write_marker(&c.dst, m.marker, m.data.data(), unsigned(m.data.size()));
    }
    jpeg_finish_compress(&c.dst);
    jpeg_finish_decompress(&c.src);
    return {};
}

void Check(const JpegMessage& error)
{
    if (error.Code != 0)
        RaiseJpegError(error);
}

}  // namespace

void TintJpegCoefficients(std::span<const uint8_t> file, int cb, int cr, const JpegSegmentKeeper& keep,
                          const JpegBytesTaker& take)
{
    Copy c{};
    struct Cleanup {
        Copy& c;
        ~Cleanup()
        {
            if (c.dstCreated)
                jpeg_destroy_compress(&c.dst);
            if (c.srcCreated)
                jpeg_destroy_decompress(&c.src);
            if (c.file != c.initial)
                std::free(c.file);
            std::free(c.initial);
        }
    } cleanup{c};
    c.size = static_cast<unsigned long>(file.size() + file.size() / 4 + 65536);
    c.file = c.initial = static_cast<unsigned char*>(std::malloc(c.size));
    if (!c.initial)
        throw std::bad_alloc();
    Check(ReadCoefficients(c, file, bool(keep)));
    if (keep)
        KeepSegments(c, keep);
    Check(WriteCoefficients(c, cb, cr));
    take({c.file, c.size},
         {int(c.src.image_width), int(c.src.image_height), c.srcErr.warning ? c.srcErr.warningText : ""});
}
