#pragma once
// What several benchmarks share: JPEG files written a row at a time (so that the benchmark never
// holds the picture), and the processor printed beside the figures.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace bench {

// A JPEG file of quality 90, one (grey) or three (red, green, blue) components a pixel: `row`
// fills row y of the picture.
inline void WriteJpeg(const std::string& path, int width, int height, int components,
                      const std::function<void(int y, uint8_t* row)>& row)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    FILE* out = std::fopen(path.c_str(), "wb");
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(components));
    while (cinfo.next_scanline < cinfo.image_height) {
        row(int(cinfo.next_scanline), pixels.data());
        JSAMPROW rows[1] = {pixels.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
}

// The processor's model name, as lscpu gives it.
inline void PrintProcessor()
{
    if (FILE* lscpu = popen("lscpu | grep 'Model name'", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, lscpu))
            std::fputs(line, stdout);
        pclose(lscpu);
    }
}

}  // namespace bench
