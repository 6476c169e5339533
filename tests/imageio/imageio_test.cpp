// The readers and writers against ImageMagick: each input file is made by ImageMagick or a
// format tool, read here and written in every writable format in one tint, and each output is
// decoded by ImageMagick and compared pixel for pixel with the monotone of ImageMagick's own
// decoding of the input (16-bit samples taken to 8 bits as (v x 255 + 32767) / 65535).
#include "BmpWriter.h"
#include "Exception.h"
#include "Exif.h"
#include "FileWriters.h"
#include "InputFile.h"
#include "JpegImage.h"
#include "MagickFiles.h"
#include "PictureFiles.h"
#include "PicturePipeline.h"
#include "SampleRows.h"
#include "Upright.h"
#include "bmp_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <mutex>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 37, kHeight = 23;
const TintTable kTable = BuildTintTable(-22, 16);

class ImageioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = fs::temp_directory_path() / ("imageio_test_" + std::to_string(getpid()));
        fs::create_directories(folder_);
        magick::WriteTestPam(folder_ / "source.pam", kWidth, kHeight);
    }
    static void TearDownTestSuite() { fs::remove_all(folder_); }

    // Makes an input file with a shell command where {in} is the test picture and {out} the file.
    static fs::path Make(const std::string& name, std::string command)
    {
        const fs::path out = folder_ / name;
        for (const auto& [key, value] : {std::pair{"{in}", (folder_ / "source.pam").string()}, {"{out}", out.string()},
                                         {"{png}", (folder_ / "source8.png").string()}}) {
            for (size_t at; (at = command.find(key)) != std::string::npos;)
                command.replace(at, std::string_view(key).size(), value);
        }
        EXPECT_TRUE(magick::Run("convert '" + (folder_ / "source.pam").string() + "' -alpha off -depth 8 png24:'" +
                                (folder_ / "source8.png").string() + "' && " + command))
            << command;
        return out;
    }

    // Converts the file into `format` in the tint and returns the output's path.
    static fs::path Convert(const fs::path& input, ImageFormat format, std::optional<int> quality = std::nullopt)
    {
        std::unique_ptr<RowSource> source = OpenPicture(input.string());
        SinkSettings settings{input.string() + ".out" + (quality ? std::to_string(*quality) : "") + "." + OutputExtension(format)};
        settings.shape = source->Shape();
        settings.metadata = source->Metadata();
        settings.mapping = MonotoneMapping(kTable);
        settings.quality = quality;
        std::unique_ptr<RowSink> sink = CreatePicture(format, settings);
        // With a spare processor, as a lone picture is read: the sink takes rows on a second thread.
        sink->Write([&](const RowTaker& take) { source->Read(take, {sink->TakesAnyOrder(), true}); });
        return settings.output.path;
    }

    static fs::path folder_;
};

fs::path ImageioTest::folder_;

// The monotone of a pixel of 16-bit samples, as 16-bit samples (alpha kept or made opaque).
std::array<uint16_t, 4> Expected(const uint16_t* rgba, bool keepAlpha)
{
    const uint8_t bgr[3] = {To8Bits(rgba[2], 65535), To8Bits(rgba[1], 65535), To8Bits(rgba[0], 65535)};
    const uint32_t c = kTable[Luminance(bgr[2], bgr[1], bgr[0])];
    auto wide = [](uint32_t v) { return uint16_t((v & 255) * 257); };
    return {wide(c), wide(c >> 8), wide(c >> 16), keepAlpha ? uint16_t(To8Bits(rgba[3], 65535) * 257) : uint16_t(65535)};
}

// The largest difference of a colour sample and the count of differing alpha samples.
struct Difference {
    int colour = 0;
    double meanColour = 0;
    int alpha = 0;
};

Difference Compare(const magick::Pixels16& input, const magick::Pixels16& output, bool keepAlpha)
{
    Difference d;
    if (output.width != input.width || output.height != input.height) {
        d.colour = d.alpha = 1 << 20;
        return d;
    }
    for (size_t p = 0; p < input.rgba.size() / 4; ++p) {
        const std::array<uint16_t, 4> want = Expected(&input.rgba[4 * p], keepAlpha);
        for (int c = 0; c < 3; ++c) {
            const int diff = std::abs(int(want[c] / 257) - int(output.rgba[4 * p + c] / 257));
            d.colour = std::max(d.colour, diff);
            d.meanColour += diff;
        }
        d.alpha += want[3] != output.rgba[4 * p + 3];
    }
    d.meanColour /= double(input.rgba.size() / 4 * 3);
    return d;
}

struct InputCase {
    const char* name;
    const char* command;
    // A lossy file that two decoders may round differently: the mean difference is checked.
    bool lossy = false;
};

// Every reader with its bit depths, colour kinds, alpha, interlacing and storage; TIFF files
// mostly in strips of a few rows, which several processors read at once for the bitmap writer.
const InputCase kInputs[] = {
    {"rgb8.png", "convert {in} -alpha off -depth 8 png24:{out}"},
    {"rgba8.png", "convert {in} -depth 8 png32:{out}"},
    {"rgb16.png", "convert {in} -alpha off -depth 16 png48:{out}"},
    {"rgba16-interlaced.png", "convert {in} -depth 16 -interlace PNG png64:{out}"},
    {"grey8.png", "convert {in} -alpha off -colorspace gray -depth 8 -define png:color-type=0 png:{out}"},
    {"grey16-alpha.png", "convert {in} -colorspace gray -depth 16 -define png:color-type=4 png:{out}"},
    {"grey1.png", "convert {in} -alpha off -colorspace gray -threshold 50% -define png:bit-depth=1 -define png:color-type=0 png:{out}"},
    {"grey4.png", "convert {in} -alpha off -colorspace gray -depth 4 -define png:bit-depth=4 -define png:color-type=0 png:{out}"},
    {"palette.png", "convert {in} -alpha off -colors 40 png8:{out}"},
    {"palette-alpha.png", "convert {in} -channel A -threshold 50% +channel -colors 40 png8:{out}"},
    {"rgb8.tif", "convert {in} -alpha off -depth 8 -compress none -define tiff:rows-per-strip=5 tiff:{out}"},
    {"rgba16-deflate.tif", "convert {in} -depth 16 -compress zip -define tiff:rows-per-strip=3 tiff:{out}"},
    {"rgb16-lzw-tiled.tif", "convert {in} -alpha off -depth 16 -compress lzw -define tiff:tile-geometry=16x16 tiff:{out}"},
    {"rgb8-tile-beyond.tif", "convert {in} -alpha off -depth 8 -define tiff:tile-geometry=256x256 tiff:{out}"},
    {"rgba8-planes.tif", "convert {in} -depth 8 -interlace plane -compress lzw -define tiff:rows-per-strip=4 tiff:{out}"},
    {"grey16.tif", "convert {in} -alpha off -colorspace gray -depth 16 -compress zip tiff:{out}"},
    // In planes: one sample a pixel is told so by its tag alone, the samples lying as they do.
    {"grey1-planes.tif", "convert {in} -alpha off -colorspace gray -threshold 50% -depth 1 -define tiff:rows-per-strip=5 tiff:{out} && tiffset -s 284 2 {out}"},
    {"grey2-planes.tif", "convert {in} -alpha off -colorspace gray -depth 2 -define tiff:rows-per-strip=5 tiff:{out} && tiffset -s 284 2 {out}"},
    {"grey4-planes-tiled.tif", "convert {in} -alpha off -colorspace gray -depth 4 -define tiff:tile-geometry=16x16 tiff:{out} && tiffset -s 284 2 {out}"},
    {"grey8-planes.tif", "convert {in} -alpha off -colorspace gray -depth 8 -define tiff:rows-per-strip=5 tiff:{out} && tiffset -s 284 2 {out}"},
    {"rgb16-planes.tif", "convert {in} -alpha off -depth 16 -interlace plane -compress zip -define tiff:rows-per-strip=3 tiff:{out}"},
    {"min-is-white.tif", "convert {in} -alpha off -colorspace gray -depth 8 -define tiff:photometric=min-is-white tiff:{out}"},
    {"palette.tif", "convert {in} -alpha off -colors 20 -type palette tiff:{out}"},
    {"jpeg.tif", "convert {in} -alpha off -depth 8 -compress jpeg -define tiff:rows-per-strip=8 tiff:{out}"},
    {"ycbcr-jpeg-tiled.tif", "vips copy {png} '{out}[compression=jpeg,tile,tile-width=16,tile-height=16]'", true},
    {"two-pages.tif", "convert {in} -alpha off -depth 8 {in} -alpha off tiff:{out}"},
    {"lossless.webp", "convert {in} -define webp:lossless=true webp:{out}"},
    {"lossy.webp", "convert {in} -alpha off -quality 80 webp:{out}"},
    {"lossy-alpha.webp", "convert {in} -quality 80 webp:{out}"},
    {"picture.heic", "convert {in} -alpha off -quality 80 heic:{out}", true},
    {"picture.avif", "convert {in} -quality 80 avif:{out}", true},
};

class ReadEveryFormat : public ImageioTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(ReadEveryFormat, EveryOutputIsTheMonotoneOfWhatImageMagickDecodes)
{
    const fs::path input = Make(GetParam().name, GetParam().command);
    const magick::Pixels16 reference = magick::Decode16(input);
    ASSERT_EQ(reference.width, kWidth);
    const bool inputAlpha = OpenPicture(input.string())->Shape().alpha;
    for (ImageFormat format : {ImageFormat::Bmp, ImageFormat::Png, ImageFormat::Tiff, ImageFormat::Webp, ImageFormat::Jpeg}) {
        SCOPED_TRACE(FormatName(format));
        const bool keepsAlpha = inputAlpha && format != ImageFormat::Bmp && format != ImageFormat::Jpeg;
        const fs::path output = Convert(input, format, format == ImageFormat::Jpeg ? std::optional(100) : std::nullopt);
        const Difference d = Compare(reference, magick::Decode16(output), keepsAlpha);
        if (format == ImageFormat::Jpeg || GetParam().lossy) {
            EXPECT_LE(d.meanColour, 4) << "largest difference " << d.colour;  // the picture, give or take rounding
        } else {
            EXPECT_EQ(d.colour, 0);
        }
        EXPECT_EQ(d.alpha, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, ReadEveryFormat, ::testing::ValuesIn(kInputs),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// A JPEG XL file has no ImageMagick decoder here: its reference is the PNG it was made from.
TEST_F(ImageioTest, JpegXlLosslessReadsAsItsSource)
{
    const fs::path input = Make("lossless.jxl", "cjxl -d 0 {png} {out} >/dev/null");
    const magick::Pixels16 reference = magick::Decode16(folder_ / "source8.png");
    const Difference d = Compare(reference, magick::Decode16(Convert(input, ImageFormat::Png)), false);
    EXPECT_EQ(d.colour, 0);
}

TEST_F(ImageioTest, PaletteFormIsWrittenForAMonotoneWithoutAlpha)
{
    const fs::path opaque = Convert(Make("opaque.png", "convert {in} -alpha off png24:{out}"), ImageFormat::Png);
    const fs::path clear = Convert(Make("clear.png", "convert {in} png32:{out}"), ImageFormat::Png);
    // PNG colour types: 3 palette, 6 RGBA, as byte 25 of the file.
    EXPECT_EQ(magick::ReadAll(opaque).at(25), 3);
    EXPECT_EQ(magick::ReadAll(clear).at(25), 6);
}

TEST_F(ImageioTest, LossyWebpAtAQuality)
{
    const fs::path input = Make("for-webp.png", "convert {in} -alpha off -resize 800% png24:{out}");
    const fs::path lossless = Convert(input, ImageFormat::Webp);
    const fs::path lossy = Convert(input, ImageFormat::Webp, 50);
    EXPECT_LT(fs::file_size(lossy), fs::file_size(lossless));
    EXPECT_LE(Compare(magick::Decode16(input), magick::Decode16(lossy), false).meanColour, 4);
}

// A lossy WebP file, its rows made YUV a few at a time, is the file cwebp makes of the whole
// picture at the same quality: opaque, and with alpha above opaque rows.
TEST_F(ImageioTest, LossyWebpIsTheEncodingOfTheWholePicture)
{
    for (const char* name : {"whole-opaque.png", "whole-half-clear.png"}) {
        SCOPED_TRACE(name);
        const fs::path input = Make(name, name == std::string("whole-opaque.png")
                                              ? "convert {in} -alpha off -resize 301x187! png:{out}"
                                              : "convert {in} \\( {in} -alpha off \\) -append -filter point -resize 301x187! png32:{out}");
        const fs::path ours = Convert(input, ImageFormat::Webp, 60), reference = ours.string() + ".cwebp.webp";
        ASSERT_TRUE(magick::Run("cwebp -quiet -q 60 -exact '" + Convert(input, ImageFormat::Png).string() + "' -o '" + reference.string() + "'"));
        EXPECT_TRUE(magick::ReadAll(ours) == magick::ReadAll(reference));
    }
}

// Turning: orientations 1 to 8 from a TIFF tag and from PNG's EXIF chunk (written by exiftool),
// against ImageMagick turning the plain picture as told.
TEST_F(ImageioTest, UprightTurnsEveryOrientation)
{
    static const char* kNames[] = {"", "TopLeft", "TopRight", "BottomRight", "BottomLeft", "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
    Make("plain.png", "convert {in} -depth 8 png32:{out}");
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const std::string n = std::to_string(orientation);
        const fs::path reference = Make("upright" + n + ".png", std::string("convert ") + (folder_ / "plain.png").string() +
                                                                   " -orient " + kNames[orientation] + " -auto-orient png32:{out}");
        const fs::path tagged[] = {
            Make("turned" + n + ".tif", std::string("convert {in} -depth 8 -orient ") + kNames[orientation] + " tiff:{out}"),
            Make("turned" + n + ".png", "cp " + (folder_ / "plain.png").string() + " {out} && exiftool -q -n -overwrite_original -Orientation=" + n + " {out}"),
        };
        for (const fs::path& input : tagged) {
            SCOPED_TRACE(input.filename().string());
            std::unique_ptr<RowSource> source = OpenPicture(input.string());
            ASSERT_EQ(source->Metadata().orientation, orientation);
            source = Upright(std::move(source));
            EXPECT_EQ(source->Metadata().orientation, 1);
            EXPECT_EQ(ExifOrientation(source->Metadata().exif), 1);
            SinkSettings settings{input.string() + ".upright.png", source->Shape(), source->Metadata(), UnchangedRows(), {}, FlushPolicy::WhenReplacing};
            CreatePicture(ImageFormat::Png, settings)->Write([&](const RowTaker& take) { source->Read(take, {}); });
            const magick::Pixels16 want = magick::Decode16(reference), got = magick::Decode16(settings.output.path);
            ASSERT_EQ(got.width, want.width);
            ASSERT_EQ(got.height, want.height);
            EXPECT_TRUE(got.rgba == want.rgba);
        }
    }
}

TEST_F(ImageioTest, MetadataGoesThroughEveryWriterThatHoldsIt)
{
    const fs::path input = Make("plain.png", "convert {in} -alpha off png24:{out}");
    PictureMetadata m;
    m.icc = {'p', 'r', 'o', 'f', 'i', 'l', 'e'};
    // One directory entry: the orientation (0x0112), a short, 6.
    m.exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
    m.orientation = 6;
    const std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF/></x:xmpmeta>" + std::string(200, ' ');
    m.xmp.assign(packet.begin(), packet.end());
    m.dpiX = 300;
    m.dpiY = 150;
    for (ImageFormat format : {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::Tiff, ImageFormat::Webp}) {
        SCOPED_TRACE(FormatName(format));
        std::unique_ptr<RowSource> source = OpenPicture(input.string());
        SinkSettings settings{input.string() + ".meta." + OutputExtension(format), source->Shape(), m, UnchangedRows(), {}, FlushPolicy::WhenReplacing};
        CreatePicture(format, settings)->Write([&](const RowTaker& take) { source->Read(take, {}); });
        const PictureMetadata read = OpenPicture(settings.output.path)->Metadata();
        EXPECT_EQ(read.icc, m.icc);
        // TIFF files hold EXIF tags among their own: they come back re-encoded.
        if (format == ImageFormat::Tiff) {
            EXPECT_EQ(ExifOrientation(read.exif), 6);
        } else {
            EXPECT_EQ(read.exif, m.exif);
        }
        EXPECT_EQ(read.orientation, 6);
        EXPECT_EQ(read.xmp, m.xmp);
        if (format != ImageFormat::Webp) {  // WebP holds no resolution
            EXPECT_NEAR(read.dpiX, 300, 0.5);
            EXPECT_NEAR(read.dpiY, 150, 0.5);
        }
    }
}

// A colour profile or XMP packet beyond kMetadataItemBound is left out, inflated no further and
// said in the metadata, while the picture and the other items are read; one at the bound is
// kept. Where only the orientation is read, neither is read at all.
TEST_F(ImageioTest, MetadataBeyondTheBoundIsLeftOut)
{
    const auto png = [](size_t icc, size_t xmp) {
        return "python3 " TINTARA_TEST_SOURCE "/png_with_metadata.py {out} " + std::to_string(icc) + " " + std::to_string(xmp);
    };
    constexpr size_t kBound = kMetadataItemBound;
    const struct {
        const char* name;
        std::string command;
        size_t icc, xmp;  // the sizes kept; SIZE_MAX where not looked at
        bool iccOversized, xmpOversized;
    } cases[] = {
        {"profile-beyond.png", png(kBound + 1, 300), 0, 300, true, false},
        {"packet-beyond.png", png(300, kBound + 1), 300, 0, false, true},
        {"both-at-the-bound.png", png(kBound, kBound), kBound, kBound, false, false},
        {"packet-of-1G.jxl", "cp " TINTARA_TEST_DATA "/xmp-inflating.jxl {out}", SIZE_MAX, 0, false, true},
        {"profile-beyond.webp", "head -c " + std::to_string(kBound + 1) + " /dev/zero > {out}.icc && cwebp -quiet -lossless {png} -o {out}.plain && "
                                "webpmux -set icc {out}.icc {out}.plain -o {out}", 0, 0, true, false},
    };
    for (const auto& c : cases) {
        const fs::path file = Make(c.name, c.command);
        for (const MetadataReading reading : {MetadataReading::All, MetadataReading::OrientationOnly}) {
            SCOPED_TRACE(std::string(c.name) + (reading == MetadataReading::All ? "" : ", orientation only"));
            const std::unique_ptr<RowSource> source = OpenPicture(file.string(), reading);
            const PictureMetadata& m = source->Metadata();
            const bool all = reading == MetadataReading::All;
            if (c.icc != SIZE_MAX) {
                EXPECT_EQ(m.icc.size(), all ? c.icc : 0);
            }
            EXPECT_EQ(m.xmp.size(), all ? c.xmp : 0);
            EXPECT_EQ(m.oversized.icc, all && c.iccOversized);
            EXPECT_EQ(m.oversized.xmp, all && c.xmpOversized);
            int rows = 0;
            source->Read([&](const RowBand& band) { return rows += band.to - band.from, true; }, {});
            EXPECT_EQ(rows, source->Shape().height);
        }
    }
}

// Bytes that show any row or byte out of place.
std::vector<uint8_t> Counting(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(i * 13 + i / 241);
    return bytes;
}

// A bitmap file through the bitmap source and writer, toned, gives the window's toned file byte
// for byte: every depth and form of header, rows of either order over several bands (padding
// bytes that are not zero among them), run-length data, and an empty file.
TEST_F(ImageioTest, BitmapFilesGiveTheWindowsTonedFile)
{
    const auto masks = [](uint32_t r, uint32_t g, uint32_t b) { return LE().u32(r).u32(g).u32(b).bytes; };
    const struct {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"24 bits, several bands", InfoBmp(333, 700, 24, 0, {}, Counting(1000 * 700))},
        {"24 bits top-down with a table", InfoBmp(333, -700, 24, 0, Table(3), Counting(1000 * 700), 3)},
        {"core header, 8 bits", CoreBmp(13, 7, 8, Table(256, 3), Counting(16 * 7))},
        {"1 bit", InfoBmp(13, 7, 1, 0, Table(2), Counting(4 * 7))},
        {"4 bits top-down", InfoBmp(13, -7, 4, 0, Table(16), Counting(8 * 7))},
        {"16 bits 5-6-5", InfoBmp(13, 7, 16, 3, {}, Counting(28 * 7), 0, masks(0xF800, 0x07E0, 0x001F))},
        {"32 bits", InfoBmp(13, 7, 32, 0, {}, Counting(52 * 7))},
        {"run-length 8 bits", InfoBmp(5, 3, 8, 1, Table(16), {2, 7, 0, 3, 1, 2, 3, 0, 0, 0, 0, 1}, 16)},
        {"empty", {}},
    };
    const fs::path input = folder_ / "window.bmp", output = folder_ / "window-toned.bmp";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(c.file.data()), std::streamsize(c.file.size()));
        std::unique_ptr<RowSource> source = OpenPicture(input.string());
        const SinkSettings settings{output.string(), source->Shape(), {}, MonotoneMapping(kTable)};
        const std::unique_ptr<RowSink> sink = CreatePicture(ImageFormat::Bmp, settings);
        sink->Write([&](const RowTaker& take) { source->Read(take, {sink->TakesAnyOrder(), true}); });
        EXPECT_TRUE(ReadFileBytes(output.string()) ==
                    WriteBmp(ToneBitmap(BitmapOf(ReadPicture(c.file, PictureKind::Bitmap, 24)), kTable)));
    }
}

// What a library read as far as it goes and said so is the source's warning, known once the
// rows are read: damaged JPEG data in a TIFF strip, which libtiff's JPEG codec fills in. A
// whole picture has none, and neither has one whose directory holds a tag the library does not
// know: that says nothing of the picture. The same whether one thread reads the strips or
// several do, each with a handle of its own on the file.
TEST_F(ImageioTest, WarningsAreWhatALibraryMadeGoodInThePixels)
{
    const auto patched = [](const fs::path& file, const std::function<void(std::vector<uint8_t>&)>& patch) {
        std::vector<uint8_t> bytes = ReadFileBytes(file.string());
        patch(bytes);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file;
    };
    // Markers that cannot stand in entropy-coded data, a third of the way into the strip.
    const fs::path damaged = patched(Make("damaged.tif", "convert {in} -alpha off -compress jpeg -define tiff:rows-per-strip=8 tiff:{out}"), [](auto& b) {
        for (size_t k = b.size() / 3; k < b.size() / 3 + 16; ++k)
            b[k] = k % 3 == 0 ? 0xFF : 0x13;
    });
    // The directory's last entry renamed to a private tag, after every other one.
    const fs::path unknownTag = patched(Make("tagged.tif", "convert {in} -alpha off -define tiff:rows-per-strip=8 tiff:{out}"), [](auto& b) {
        const size_t directory = b[4] | b[5] << 8 | b[6] << 16 | size_t(b[7]) << 24, count = b[directory] | b[directory + 1] << 8;
        const size_t last = directory + 2 + 12 * (count - 1);
        b[last] = 0xE8, b[last + 1] = 0xFD;  // 65000
    });
    const struct {
        fs::path file;
        std::string warning;
    } cases[] = {
        {damaged, "TIFF: Corrupt JPEG data"},
        {unknownTag, ""},
        {Make("whole.tif", "convert {in} -alpha off -compress jpeg -define tiff:rows-per-strip=8 tiff:{out}"), ""},
    };
    for (const auto& c : cases)
        for (const ReadMode mode : {ReadMode{}, ReadMode{true, true}}) {
            SCOPED_TRACE(c.file.filename().string() + (mode.anyOrder ? " on every processor" : " in order"));
            std::unique_ptr<RowSource> source = OpenPicture(c.file.string());
            EXPECT_EQ(source->Warning(), "");
            source->Read([](const RowBand&) { return true; }, mode);
            EXPECT_EQ(source->Warning().substr(0, c.warning.size()), c.warning);
            EXPECT_EQ(source->Warning().empty(), c.warning.empty()) << source->Warning();
        }
}

// A taker that stops the reading, or fails, ends it at once, whether it runs on the reader's
// thread or on a second one.
TEST_F(ImageioTest, ATakerStopsOrFailsTheReading)
{
    const fs::path input = Make("tall.png", "convert {in} -resize 100x3000! png24:{out}");
    for (const bool spare : {false, true}) {
        SCOPED_TRACE(spare);
        int bands = 0;
        OpenPicture(input.string())->Read([&](const RowBand&) { return ++bands < 2; }, {false, spare});
        EXPECT_EQ(bands, 2);
        bands = 0;
        EXPECT_THROW(OpenPicture(input.string())->Read([&](const RowBand&) -> bool {
            if (++bands == 2)
                throw EWriteError("disk full");
            return true;
        }, {false, spare}), EWriteError);
        EXPECT_EQ(bands, 2);
    }
}

// A colour JPEG, whole or cut short, gives the rows and the warning of one libjpeg-turbo
// decompressor in every way of reading it: one decompressor, a second thread for the taker,
// bands, or two stages.
TEST_F(ImageioTest, ColourJpegGivesTheLibrarysRowsAndWarningInEveryReadMode)
{
    const fs::path whole = Make("big.jpg", "convert {in} -resize 640x482! -sampling-factor 2x2 -quality 85 jpg:{out}");
    const fs::path cut = folder_ / "big-cut.jpg";
    fs::copy_file(whole, cut, fs::copy_options::overwrite_existing);
    fs::resize_file(cut, fs::file_size(cut) * 3 / 5);
    for (const fs::path& file : {whole, cut}) {
        TPicture library = ReadPicture(file.string(), 24);
        static_cast<TJPEGImage*>(library.Graphic())->SetDecodeParts(1);
        const TBitmap expected = BitmapOf(library);
        EXPECT_EQ(library.Warning().empty(), file == whole);
        const size_t rowSize = size_t(3) * size_t(expected.Width());
        for (const ReadMode mode : {ReadMode{false, false}, {false, true}, {true, false}, {true, true}}) {
            SCOPED_TRACE(file.filename().string() + (mode.anyOrder ? " any order" : " in order") +
                         (mode.spareProcessors ? ", spare processors" : ""));
            std::unique_ptr<RowSource> source = OpenPicture(file.string());
            std::vector<std::vector<uint8_t>> rows(size_t(expected.Height()));
            std::mutex mutex;
            source->Read([&](const RowBand& band) {
                std::lock_guard lock(mutex);
                for (int y = band.from; y < band.to; ++y)
                    rows[size_t(y)].assign(band.colour[y - band.from], band.colour[y - band.from] + rowSize);
                return true;
            }, mode);
            for (int y = 0; y < expected.Height(); ++y) {
                const uint8_t* row = expected.ScanLine(y);
                if (rows[size_t(y)] != std::vector<uint8_t>(row, row + rowSize)) {
                    ADD_FAILURE() << "row " << y << " differs";
                    break;
                }
            }
            EXPECT_EQ(source->Warning(), library.Warning());
        }
    }
}

// A WebP file of many pieces, read as its rows are decoded, gives every row as ImageMagick
// decodes the file whole, on the reader's thread and with a second one for the taker; cut
// short, it gives the bands before the cut as well, then fails.
TEST_F(ImageioTest, LargeWebpGivesTheRowsOfTheWholeDecoding)
{
    const struct {
        const char* name;
        const char* options;
    } kinds[] = {{"noise-lossy.webp", "-alpha off -quality 90"},
                 {"noise-lossy-alpha.webp", "-quality 90"},
                 {"noise-lossless.webp", "-define webp:lossless=true"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const fs::path whole = Make(kind.name, std::string("convert {in} -resize 1000x800! -attenuate 4 +noise Gaussian ") +
                                                   kind.options + " webp:{out}");
        ASSERT_GT(fs::file_size(whole), size_t{256} << 10);  // several of the pieces the reader feeds
        const magick::Pixels16 want = magick::Decode16(whole);
        const fs::path cut = folder_ / (std::string("cut-") + kind.name);
        fs::copy_file(whole, cut, fs::copy_options::overwrite_existing);
        fs::resize_file(cut, fs::file_size(whole) * 2 / 3);
        for (const ReadMode mode : {ReadMode{}, ReadMode{false, true}}) {
            SCOPED_TRACE(mode.spareProcessors ? "second thread" : "one thread");
            for (const fs::path& file : {whole, cut}) {
                int rows = 0, wrong = 0;
                auto take = [&](const RowBand& band) {
                    for (int y = band.from; y < band.to; ++y, ++rows)
                        for (int x = 0; x < want.width; ++x) {
                            const uint16_t* rgba = &want.rgba[(size_t(y) * size_t(want.width) + size_t(x)) * 4];
                            const uint8_t* bgr = band.colour[y - band.from] + 3 * x;
                            const int alpha = band.alpha ? band.alpha[y - band.from][x] : 255;
                            wrong += bgr[0] != rgba[2] / 257 || bgr[1] != rgba[1] / 257 || bgr[2] != rgba[0] / 257 ||
                                     alpha != rgba[3] / 257;
                        }
                    return true;
                };
                if (file == whole) {
                    OpenPicture(file.string())->Read(take, mode);
                    EXPECT_EQ(rows, want.height);
                } else {
                    EXPECT_THROW(OpenPicture(file.string())->Read(take, mode), EInvalidGraphic);
                    EXPECT_GT(rows, 0);
                    EXPECT_LT(rows, want.height);
                }
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}

// A damaged or unsupported file fails with its format and the cause, however it is read.
TEST_F(ImageioTest, DamagedFilesNameTheirFormatAndCause)
{
    const std::map<std::string, std::string> inputs = {
        {"cut.png", "convert {in} png24:{out}"}, {"cut.tif", "convert {in} -compress zip tiff:{out}"},
        {"cut.webp", "convert {in} webp:{out}"}, {"cut.heic", "convert {in} heic:{out}"},
        {"cut.jxl", "cjxl -d 0 {png} {out} >/dev/null"},
    };
    for (const auto& [name, command] : inputs) {
        const fs::path file = Make(name, command);
        fs::resize_file(file, fs::file_size(file) * 2 / 3);
        for (const ReadMode mode : {ReadMode{}, ReadMode{true, true}}) {
            SCOPED_TRACE(name + (mode.anyOrder ? " on every processor" : " in order"));
            try {
                std::unique_ptr<RowSource> source = OpenPicture(file.string());
                source->Read([](const RowBand&) { return true; }, mode);
                ADD_FAILURE() << "read without error";
            } catch (const EInvalidGraphic& e) {
                const std::string format = FormatName(*FormatForExtension(file.extension().string().substr(1)));
                EXPECT_EQ(std::string(e.what()).rfind(format + ": ", 0), 0u) << e.what();
                EXPECT_GT(std::string(e.what()).size(), format.size() + 4) << e.what();
            }
        }
    }
    const fs::path cmyk = Make("cmyk.tif", "convert {in} -alpha off -colorspace cmyk tiff:{out}");
    try {
        OpenPicture(cmyk.string());
        ADD_FAILURE() << "CMYK read";
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(std::string(e.what()).find("not supported"), std::string::npos) << e.what();
    }
}

// Files found by fuzzing, each refused with its cause before anything is decoded, however it
// is read: a 527-byte HEIF file whose bit depth is not stated (decoded, it took seconds and more
// than a gigabyte for a picture of 9 x 7 pixels), a TIFF of 1-bit tiles 20 pixels wide,
// which do not start on a byte (copied into rows, they ran past the band's end), and a 164-byte
// TIFF of 16 x 16 pixels in one tile 2^27 pixels wide (its memory, asked for, was 6 GB).
TEST_F(ImageioTest, HostileFilesAreRefusedWithTheirCause)
{
    const std::map<std::string, std::string> files = {
        {"unstated-depth.heic", "HEIF: the bit depth is not stated"},
        {"unaligned-tiles.tif", "TIFF: damaged tile size"},
        {"wide-tile.tif", "TIFF: damaged tile size"},
    };
    for (const auto& [name, cause] : files)
        for (const ReadMode mode : {ReadMode{}, ReadMode{true, true}}) {
            SCOPED_TRACE(name + (mode.anyOrder ? " on every processor" : " in order"));
            try {
                OpenPicture(TINTARA_TEST_DATA "/" + name)->Read([](const RowBand&) { return true; }, mode);
                ADD_FAILURE() << "read";
            } catch (const EInvalidGraphic& e) {
                EXPECT_EQ(e.what(), cause);
            }
        }
}

}  // namespace
