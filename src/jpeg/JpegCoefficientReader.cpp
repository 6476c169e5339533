#include "JpegCoefficientReader.h"

#include "JpegDecompressor.h"

#include <algorithm>

#include <jerror.h>

namespace {

// The decoder's coefficient arrays, which the library asks its memory manager for: instead of
// a whole picture's worth, each iMCU row's block rows come from the sink as the decoder reaches
// them, so that the coefficients of a large picture never all sit in memory at once.
struct SinkArray {
    int Component = 0;
    JBLOCKROW Rows[4] = {};  // the block rows of the iMCU row being filled (at most 4)
};

// What the decompressor's hooks reach through client_data: plain data, which outlives the
// decompressor and any longjmp out of it.
struct Hooks {
    JpegCoefficientSink* Sink = nullptr;
    jpeg_progress_mgr Progress = {};
    jpeg_progress_mgr* Limit = nullptr;  // the monitor it stands in for, which limits the scans
    SinkArray Arrays[MAX_COMPONENTS];
    int ArraysRequested = 0;
    bool Stopped = false;
};

Hooks& HooksOf(j_common_ptr cinfo) { return *static_cast<Hooks*>(cinfo->client_data); }

// The library calls this before each step of its input, which is one iMCU row of a
// single-scan file: the rows before input_iMCU_row are complete.
void ReportProgress(j_common_ptr cinfo)
{
    Hooks& hooks = HooksOf(cinfo);
    hooks.Limit->progress_monitor(cinfo);
    hooks.Sink->Completed(int(reinterpret_cast<j_decompress_ptr>(cinfo)->input_iMCU_row));
}

// The coefficient controller asks for one pre-zeroed array per component, in component order.
// The memory manager never learns of them, so it allocates nothing for them.
jvirt_barray_ptr RequestArray(j_common_ptr cinfo, int, boolean, JDIMENSION, JDIMENSION, JDIMENSION)
{
    Hooks& hooks = HooksOf(cinfo);
    if (hooks.ArraysRequested == MAX_COMPONENTS)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    SinkArray& array = hooks.Arrays[hooks.ArraysRequested];
    array.Component = hooks.ArraysRequested++;
    return reinterpret_cast<jvirt_barray_ptr>(&array);
}

// A single-scan file's coefficient controller writes each iMCU row once, in order: its
// v_samp_factor block rows of each component.
JBLOCKARRAY AccessArray(j_common_ptr cinfo, jvirt_barray_ptr handle, JDIMENSION firstRow, JDIMENSION rows,
                        boolean writable)
{
    Hooks& hooks = HooksOf(cinfo);
    SinkArray& array = *reinterpret_cast<SinkArray*>(handle);
    if (!writable || rows > 4)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    for (JDIMENSION r = 0; r < rows; ++r) {
        int16_t* blocks = hooks.Sink->BlockRowToFill(array.Component, int(firstRow + r));
        if (blocks == nullptr) {
            hooks.Stopped = true;
            ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
        }
        array.Rows[r] = reinterpret_cast<JBLOCKROW>(blocks);
    }
    return array.Rows;
}

void InstallHooks(jpeg_decompress_struct& cinfo, Hooks& hooks)
{
    cinfo.client_data = &hooks;
    hooks.Limit = cinfo.progress;
    hooks.Progress.progress_monitor = ReportProgress;
    cinfo.progress = &hooks.Progress;
    cinfo.mem->request_virt_barray = RequestArray;
    cinfo.mem->access_virt_barray = AccessArray;
}

// The frame of a decompressor that has read the headers; false unless it suits JpegReconstruction.
bool ReadLayout(const jpeg_decompress_struct& cinfo, JpegLayout& layout)
{
    bool fits = !cinfo.progressive_mode && cinfo.num_components == 3 && cinfo.comps_in_scan == 3
                && cinfo.jpeg_color_space == JCS_YCbCr;
    for (int c = 0; c < cinfo.num_components && fits; ++c) {
        const jpeg_component_info& info = cinfo.comp_info[c];
        const JQUANT_TBL* table = info.quant_tbl_no >= 0 && info.quant_tbl_no < NUM_QUANT_TBLS
                                      ? cinfo.quant_tbl_ptrs[info.quant_tbl_no] : nullptr;
        fits = table != nullptr;
        if (!fits)
            break;
        JpegComponent& component = layout.Components[size_t(c)];
        component.H = info.h_samp_factor;
        component.V = info.v_samp_factor;
        component.Width = int(info.downsampled_width);
        component.Height = int(info.downsampled_height);
        component.BlocksWide = int((info.width_in_blocks + JDIMENSION(info.h_samp_factor) - 1)
                                   / JDIMENSION(info.h_samp_factor) * JDIMENSION(info.h_samp_factor));
        std::copy(table->quantval, table->quantval + DCTSIZE2, component.Quant.begin());
    }
    layout.Width = int(cinfo.image_width);
    layout.Height = int(cinfo.image_height);
    return fits;
}

}  // namespace

bool ReadReconstructibleLayout(std::span<const uint8_t> data, JpegLayout& layout)
{
    bool fits = false;
    const JpegOutcome outcome = RunDecompressor(data, [&](jpeg_decompress_struct& cinfo) { fits = ReadLayout(cinfo, layout); });
    return outcome.Error.Code == 0 && fits && JpegReconstructs(layout);
}

JpegOutcome ReadJpegCoefficients(std::span<const uint8_t> data, JpegCoefficientSink& sink)
{
    Hooks hooks;
    hooks.Sink = &sink;
    JpegOutcome outcome = RunDecompressor(data, [&](jpeg_decompress_struct& cinfo) {
        InstallHooks(cinfo, hooks);
        jpeg_read_coefficients(&cinfo);
        sink.Completed(int(cinfo.total_iMCU_rows));
        jpeg_finish_decompress(&cinfo);
    });
    if (hooks.Stopped)
        outcome.Error = {JpegStopped, {}};
    return outcome;
}
