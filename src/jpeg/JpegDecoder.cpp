/*
 * Decodes JPEG files with the library's decompressor, which RunDecompressor sets up and tears
 * down. ReadJpegHeader only copies the picture's size, while DecodeJpeg either hands Bgr24 files
 * to the band decoder or configures, starts, reads rows and finishes one decompressor. A stop
 * requested by the row receiver is recorded through a flag and reported as JpegStopped.
 */
#include "JpegDecoder.h"

#include "JpegBands.h"
#include "JpegDecompressor.h"

namespace {

void CopyPalette(const jpeg_decompress_struct& cinfo, JpegPalette& palette)
{
    // A one-component output has a single colour-map row, so all three channels read row 0.
    const bool grey = cinfo.out_color_components == 1;
    palette.Count = cinfo.actual_number_of_colors;
    for (int i = 0; i < palette.Count; ++i) {
        palette.Red[i] = cinfo.colormap[0][i];
        palette.Green[i] = cinfo.colormap[grey ? 0 : 1][i];
        palette.Blue[i] = cinfo.colormap[grey ? 0 : 2][i];
    }
}

}  // namespace

JpegMessage ReadJpegHeader(std::span<const uint8_t> data, JpegHeader& header)
{
    return RunDecompressor(data, [&header](jpeg_decompress_struct& cinfo) {
        header.Width = static_cast<int>(cinfo.image_width);
        header.Height = static_cast<int>(cinfo.image_height);
        header.Components = cinfo.num_components;
    }).Error;
}

JpegOutcome DecodeJpeg(std::span<const uint8_t> data, JpegOutput output, uint8_t* const* rows,
                       JpegPalette& palette, const JpegDecodeOptions& options, const JpegRowsReady& rowsReady)
{
    // Bands only when a receiver of rows is absent, because row hand-over needs one decompressor.
    if (output == JpegOutput::Bgr24 && options.Parts != 1 && !rowsReady)
        return DecodeJpegBands(data, rows, JpegBandStarts(data, options.Parts));
    bool stopped = false;
    JpegOutcome outcome = RunDecompressor(data, [&](jpeg_decompress_struct& cinfo) {
        ConfigureOutput(cinfo, output);
        jpeg_start_decompress(&cinfo);
        if (ReadRows(cinfo, rows, cinfo.output_height, rowsReady) == RowsRead::Stopped) {
            stopped = true;
            return;  // the decompressor is destroyed unfinished
        }
        // The map is read only after every row, when both quantizing modes have settled it.
        if (cinfo.quantize_colors)
            CopyPalette(cinfo, palette);
        jpeg_finish_decompress(&cinfo);
    });
    // RunDecompressor saw no library error here, so the stop is written over its outcome.
    if (stopped)
        outcome.Error = {JpegStopped, {}};
    return outcome;
}
