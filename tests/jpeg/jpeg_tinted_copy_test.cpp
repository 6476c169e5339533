// A JPEG file toned through its coefficients: for colour, grey, progressive, restart-marker,
// 4:4:4 and odd-sized files, the luminance decodes to the very bytes it did (djpeg -grayscale)
// from the very coefficients and table; every chroma sample decodes to the tint; the markers,
// EXIF, XMP and the colour profile, the sampling, the progression and the restart interval are
// the input's.
#include "Exception.h"
#include "JpegEncoder.h"
#include "JpegTintedCopy.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes through a stream-buffer iterator; a file that cannot be opened
// gives an empty vector.
std::vector<uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Creates or truncates the file and writes every byte in one call.
void WriteAll(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// What the library reads of a file: its components' coefficients and tables, its layout and its
// APPn and COM segments but JFIF's.
struct Coefficients {
    // One entry per component, its blocks laid end to end row by row, so block n of a component
    // starts at coefficient 64·n.
    std::vector<std::vector<JCOEF>> blocks;  // a component's blocks, 64 coefficients each
    // Each component's quantisation table as its 64 values, in the library's natural order.
    std::vector<std::vector<UINT16>> tables;
    // Horizontal and vertical sampling factors per component.
    std::vector<std::pair<int, int>> sampling;
    bool progressive = false;
    unsigned restartInterval = 0;
    // Marker code and full payload of each saved segment, in file order.
    std::vector<std::pair<int, std::string>> markers;
};

// Uses the library's standard error manager and decodes only to coefficients, with no inverse DCT,
// so two files compare equal here only if their quantised blocks match exactly.
Coefficients ReadCoefficients(const std::vector<uint8_t>& file)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    // Markers must be registered before the header is read or the library skips them; 0xFFFF keeps
    // each payload whole.
    jpeg_save_markers(&cinfo, JPEG_COM, 0xFFFF);
    for (int m = 0; m < 16; ++m)
        jpeg_save_markers(&cinfo, JPEG_APP0 + m, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    // Reads every scan, so for progressive files the blocks hold the complete coefficients, not a
    // first pass.
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&cinfo);
    Coefficients c;
    c.progressive = cinfo.progressive_mode;
    c.restartInterval = cinfo.restart_interval;
    for (int ci = 0; ci < cinfo.num_components; ++ci) {
        const jpeg_component_info& comp = cinfo.comp_info[ci];
        c.sampling.emplace_back(comp.h_samp_factor, comp.v_samp_factor);
        // The component's table is only latched once its scans are read, which is why this runs
        // after jpeg_read_coefficients.
        c.tables.emplace_back(comp.quant_table->quantval, comp.quant_table->quantval + DCTSIZE2);
        std::vector<JCOEF>& blocks = c.blocks.emplace_back();
        for (JDIMENSION row = 0; row < comp.height_in_blocks; ++row) {
            // Fetches one block row read-only; the last argument FALSE means it is not written
            // back.
            JBLOCKARRAY buffer = cinfo.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&cinfo), arrays[ci], row, 1, FALSE);
            for (JDIMENSION column = 0; column < comp.width_in_blocks; ++column)
                blocks.insert(blocks.end(), buffer[0][column], buffer[0][column] + DCTSIZE2);
        }
    }
    // The JFIF APP0 is left out of the list; all other APPn and COM segments are kept.
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
        if (!(m->marker == JPEG_APP0 && m->data_length >= 4 && std::string(reinterpret_cast<char*>(m->data), 4) == "JFIF"))
            c.markers.emplace_back(m->marker, std::string(reinterpret_cast<char*>(m->data), m->data_length));
    // The coefficient arrays belong to the decompressor and are freed below, so everything is
    // copied out first.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return c;
}

// Every sample of the chroma planes as decoded (raw, before upsampling), whatever its value;
// the counts of those that are not `cb` and `cr`.
std::pair<int64_t, int64_t> ChromaOtherThan(const std::vector<uint8_t>& file, int cb, int cr, int64_t& samples)
{
    // Expects at least three components, since planes 0 to 2 are indexed unconditionally.
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    // Raw output returns each component at its stored resolution, with no upsampling and no colour
    // conversion, so Cb and Cr are seen as encoded.
    cinfo.raw_data_out = TRUE;
    cinfo.out_color_space = JCS_YCbCr;
    jpeg_start_decompress(&cinfo);
    // jpeg_read_raw_data must be asked for a whole iMCU row; with 2×2 luma sampling that is 16
    // luma rows and 8 chroma rows per call.
    const int rowsAtOnce = cinfo.max_v_samp_factor * DCTSIZE;
    std::vector<std::vector<std::vector<JSAMPLE>>> planes(3);
    std::vector<std::vector<JSAMPROW>> rows(3);
    for (int ci = 0; ci < 3; ++ci) {
        const jpeg_component_info& comp = cinfo.comp_info[ci];
        // Each plane holds one iMCU row of its component, padded to whole blocks in width.
        planes[size_t(ci)].assign(size_t(comp.v_samp_factor * DCTSIZE), std::vector<JSAMPLE>(comp.width_in_blocks * DCTSIZE));
        for (auto& row : planes[size_t(ci)])
            rows[size_t(ci)].push_back(row.data());
    }
    JSAMPARRAY arrays[3] = {rows[0].data(), rows[1].data(), rows[2].data()};
    std::pair<int64_t, int64_t> other{0, 0};
    samples = 0;
    // done counts luma rows already read; the loop ends when the library reports every scanline
    // decoded.
    for (JDIMENSION done = 0; cinfo.output_scanline < cinfo.output_height; done += JDIMENSION(rowsAtOnce)) {
        jpeg_read_raw_data(&cinfo, arrays, JDIMENSION(rowsAtOnce));
        for (int ci = 1; ci < 3; ++ci) {
            const jpeg_component_info& comp = cinfo.comp_info[ci];
            // Converts done to this component's row; e.g. done 32, chroma v 1, max v 2 gives row
            // 16.
            const JDIMENSION firstRow = done * JDIMENSION(comp.v_samp_factor) / JDIMENSION(cinfo.max_v_samp_factor);
            // Padding rows and columns past the downsampled size are not counted; a 17×13 image
            // with 2×2 luma sampling has 9×7 chroma samples, so the eighth row read is skipped.
            for (int y = 0; y < comp.v_samp_factor * DCTSIZE && firstRow + JDIMENSION(y) < comp.downsampled_height; ++y)
                for (JDIMENSION x = 0; x < comp.downsampled_width; ++x) {
                    // samples counts both chroma planes together.
                    ++samples;
                    (ci == 1 ? other.first : other.second) += planes[size_t(ci)][size_t(y)][x] != (ci == 1 ? cb : cr);
                }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return other;
}

// Signature bytes followed by payload bytes; an empty signature gives the payload alone.
std::vector<uint8_t> Segment(const std::string& signature, const std::string& payload)
{
    std::vector<uint8_t> bytes(signature.begin(), signature.end());
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// A colour JPEG with EXIF, XMP, a colour profile and a comment.
std::vector<uint8_t> WithMetadata()
{
    // Two APP1 segments, a comment and a 3000-byte profile, so each kind of kept segment is
    // present.
    JpegFileExtras extras;
    extras.dpiX = extras.dpiY = 300;
    extras.icc.assign(3000, 7);
    extras.markers.emplace_back(JPEG_APP0 + 1, Segment(std::string("Exif\0\0", 6), "MM\0*\0\0\0\x08\0\0"));
    extras.markers.emplace_back(JPEG_APP0 + 1, Segment(std::string("http://ns.adobe.com/xap/1.0/\0", 29), "<x:xmpmeta/>"));
    extras.markers.emplace_back(JPEG_COM, Segment("", "a comment"));
    // Rows of 120 bytes for the 40-pixel width passed to the compressor, three bytes a pixel;
    // values wrap through the uint8_t cast, e.g. x 119, y 29 gives 383, stored as 127.
    std::vector<uint8_t> pixels(size_t(120) * 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            pixels[size_t(y) * 120 + size_t(x)] = uint8_t(x * 2 + y * 5);
    JpegCompressor compressor(40, 30, 85, extras);
    std::vector<const uint8_t*> rows;
    for (int y = 0; y < 30; ++y)
        rows.push_back(pixels.data() + size_t(y) * 120);
    // All 30 rows are written before Finish returns the file bytes.
    compressor.WriteRows(rows.data(), 30);
    return compressor.Finish();
}

// What the tinting callback handed over: the output file and its picture description.
struct Toned {
    std::vector<uint8_t> bytes;
    JpegTintedFile picture;
};

// Every segment kept as it is.
std::optional<std::vector<uint8_t>> Unchanged(int, std::span<const uint8_t> payload, int, int)
{
    // Ignores the marker and the size and returns a copy of the payload.
    return std::vector<uint8_t>(payload.begin(), payload.end());
}

// Copies the callback's output into owned storage; if the callback is never called the result is
// empty.
Toned Tint(const std::vector<uint8_t>& file, int cb, int cr, const JpegSegmentKeeper& keep)
{
    Toned toned;
    TintJpegCoefficients(file, cb, cr, keep, [&](std::span<const uint8_t> bytes, const JpegTintedFile& picture) {
        toned = {{bytes.begin(), bytes.end()}, picture};
    });
    return toned;
}

TEST(JpegTintedCopy, KeepsTheLuminanceAndMakesEveryChromaSampleTheTint)
{
    const fs::path data = TINTARA_JPEG_DATA;
    // The process id keeps concurrent runs from sharing the folder.
    const fs::path folder = fs::temp_directory_path() / ("tinted-copy-" + std::to_string(getpid()));
    fs::create_directories(folder);
    WriteAll(folder / "metadata.jpg", WithMetadata());
    const fs::path inputs[] = {data / "baseline420.jpg", data / "progressive.jpg", data / "restart.jpg",
                               data / "grey.jpg",        data / "sample444.jpg",   data / "odd17x13.jpg",
                               folder / "metadata.jpg"};
    // Expected chroma is 128 plus the tint, so (5, 16) gives 133 and 144, and the extremes give 0,
    // 1 and 255, 255.
    const std::pair<int, int> tints[] = {{5, 16}, {-22, 16}, {-128, -127}, {127, 127}};
    for (const fs::path& input : inputs)
        for (const auto& [cb, cr] : tints) {
            SCOPED_TRACE(input.filename().string() + " " + std::to_string(cb) + "," + std::to_string(cr));
            const std::vector<uint8_t> original = ReadAll(input);
            const Toned toned = Tint(original, cb, cr, Unchanged);
            WriteAll(folder / "out.jpg", toned.bytes);
            // The luminance as djpeg decodes it, byte for byte.
            const std::string grey = "djpeg -grayscale '" + input.string() + "' > '" + (folder / "a.pgm").string() +
                                     "' && djpeg -grayscale '" + (folder / "out.jpg").string() + "' > '" +
                                     (folder / "b.pgm").string() + "'";
            // Both djpeg runs must succeed; the shell returns 0 only if both do.
            ASSERT_EQ(std::system(grey.c_str()), 0);
            // The PGM files, header included, must match byte for byte.
            EXPECT_TRUE(ReadAll(folder / "a.pgm") == ReadAll(folder / "b.pgm"));
            // Its coefficients and table untouched; the layout and the segments the input's.
            const Coefficients before = ReadCoefficients(original), after = ReadCoefficients(toned.bytes);
            // The output always has three components, grey input included.
            ASSERT_EQ(after.blocks.size(), 3u);
            EXPECT_TRUE(after.blocks[0] == before.blocks[0]);
            EXPECT_TRUE(after.tables[0] == before.tables[0]);
            EXPECT_EQ(after.progressive, before.progressive);
            EXPECT_EQ(after.restartInterval, before.restartInterval);
            EXPECT_EQ(after.markers, before.markers);
            // Sampling is only comparable when the input had chroma; a grey input lists one factor
            // pair.
            if (before.blocks.size() == 3) {
                EXPECT_EQ(after.sampling, before.sampling);
            }
            // Each chroma table's DC entry must be 1.
            for (int ci = 1; ci < 3; ++ci)
                EXPECT_EQ(after.tables[size_t(ci)][0], 1);
            int64_t samples = 0;
            // The tint offsets are passed as decoded sample values centred on 128.
            const auto [otherCb, otherCr] = ChromaOtherThan(toned.bytes, 128 + cb, 128 + cr, samples);
            EXPECT_GT(samples, 0);
            EXPECT_EQ(otherCb, 0);
            EXPECT_EQ(otherCr, 0);
            // The data files are 64 wide except the odd one; the generated file is 40.
            EXPECT_EQ(toned.picture.width, input.filename() == "odd17x13.jpg" ? 17 : input.filename() == "metadata.jpg" ? 40 : 64);
        }
    fs::remove_all(folder);
}

TEST(JpegTintedCopy, FilesItCannotToneAreRefusedAndDamageIsSaid)
{
    const fs::path data = TINTARA_JPEG_DATA;
    for (const char* name : {"cmyk.jpg", "not a JPEG file"}) {
        SCOPED_TRACE(name);
        // A name with no file falls back to 100 'x' bytes, which is no JPEG.
        const std::vector<uint8_t> file = fs::exists(data / name) ? ReadAll(data / name) : std::vector<uint8_t>(100, 'x');
        bool taken = false;
        // Refusal must throw EJPEG before the callback runs.
        EXPECT_THROW(TintJpegCoefficients(file, 5, 16, Unchanged, [&](std::span<const uint8_t>, const JpegTintedFile&) { taken = true; }),
                     EJPEG);
        EXPECT_FALSE(taken);
    }
    // A truncated file is still toned; the library's warning text is reported and the output still
    // decodes with three components.
    const Toned cut = Tint(ReadAll(data / "truncated.jpg"), 5, 16, Unchanged);
    EXPECT_NE(cut.picture.warning.find("Premature end of JPEG file"), std::string::npos) << cut.picture.warning;
    EXPECT_EQ(ReadCoefficients(cut.bytes).blocks.size(), 3u);
}

TEST(JpegTintedCopy, SegmentsAreKeptReplacedOrLeftOutAsAsked)
{
    // A default-constructed keeper leaves no APPn or COM segment other than JFIF in the output.
    EXPECT_TRUE(ReadCoefficients(Tint(WithMetadata(), 5, 16, {}).bytes).markers.empty());
    // The comment replaced, the EXIF left out, the rest as it was; each asked with the size.
    const std::vector<uint8_t> original = WithMetadata();
    // The keeper is called once per segment with the image's 40×30 size.
    const Toned toned = Tint(original, 5, 16, [](int marker, std::span<const uint8_t> payload, int width, int height) {
        EXPECT_EQ(std::pair(width, height), std::pair(40, 30));
        const std::string text(payload.begin(), payload.end());
        // An empty optional drops the segment.
        if (marker == JPEG_APP0 + 1 && text.starts_with(std::string("Exif\0\0", 6)))
            return std::optional<std::vector<uint8_t>>();
        return std::optional(marker == JPEG_COM ? Segment("", "another") : std::vector<uint8_t>(payload.begin(), payload.end()));
    });
    // Builds the expected list from the original, keeping its order.
    std::vector<std::pair<int, std::string>> expected;
    for (const auto& [marker, data] : ReadCoefficients(original).markers)
        if (!data.starts_with(std::string("Exif\0\0", 6)))
            expected.emplace_back(marker, marker == JPEG_COM ? "another" : data);
    EXPECT_EQ(ReadCoefficients(toned.bytes).markers, expected);
    // Exactly one segment, the EXIF, must be gone.
    EXPECT_EQ(expected.size(), ReadCoefficients(original).markers.size() - 1);
}

}  // namespace
