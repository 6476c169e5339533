// TIFF files read with libtiff: the first page, in strips or tiles, a strip or a row of tiles
// at a time. Grey (1 to 16 bits, black or white as zero), palette (1 to 8 bits) and RGB (8 or 16
// bits) pictures, with alpha where an extra sample is one; JPEG-compressed YCbCr comes out as
// RGB from the library.
#include "Formats.h"
#include "ImageFormat.h"
#include "BandPipe.h"
#include "SampleRows.h"
#include "TiffExif.h"
#include "TiffHandle.h"

#include <algorithm>
#include <array>

namespace {

[[noreturn]] void Unsupported(const std::string& what) { RaiseUnreadable(ImageFormat::Tiff, what + " is not supported"); }

template <typename T>
T Field(TIFF* tif, ttag_t tag, T fallback)
{
    T value{};
    return TIFFGetFieldDefaulted(tif, tag, &value) == 1 ? value : fallback;
}

// The facts of the page that decide how its samples become pixels.
struct Layout {
    int width = 0, height = 0;
    int bits = 8;
    int samples = 1;            // samples a pixel in the file
    int colours = 1;            // 1 grey or palette, 3 RGB
    int alphaSample = -1;       // which sample is alpha; -1 for none
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    bool separate = false;      // each sample in planes of its own
    bool tiled = false;
    uint32_t bandRows = 0;      // rows of a strip or of a row of tiles
    uint32_t tileWidth = 0;
};

class TiffSource : public RowSource {
public:
    explicit TiffSource(const std::string& path) : handle_(TiffHandle::Read(path))
    {
        tif_ = handle_->Get();
        if (!tif_)
            Fail();
        ReadLayout();
        ReadPalette();
        ReadMetadata();
        metadata_.exif = ReadTiffExif(path);
        shape_ = {layout_.width, layout_.height, layout_.alphaSample >= 0, std::nullopt};
    }

    // Each strip (or row of tiles) is read when its first row is wanted. What the library made
    // good in the pixel data (a strip that ends without its code, damaged JPEG data it filled
    // in) is the warning; its warnings on the file's directory (a tag it does not know, say)
    // are not about the picture.
    void Read(const RowTaker& take, ReadMode mode) override
    {
        handle_->ForgetWarnings();
        const Layout& l = layout_;
        const size_t rowBytes = (size_t(l.width) * size_t(l.samples) * size_t(l.bits) + 7) / 8;
        std::vector<uint8_t> raw(rowBytes * l.bandRows), plane, packed(size_t(l.width) * 4 * 2);
        ReadInBands(shape_, take, mode, [&](int y, uint8_t* colour, uint8_t* alpha) {
            const uint32_t first = uint32_t(y) / l.bandRows * l.bandRows;
            if (uint32_t(y) == first)
                ReadBand(first, std::min(l.bandRows, uint32_t(l.height) - first), rowBytes, raw, plane);
            Unpack(raw.data() + (uint32_t(y) - first) * rowBytes, packed.data(), colour, alpha);
        });
        if (!handle_->FirstWarning().empty())
            warning_ = std::string(FormatName(ImageFormat::Tiff)) + ": " + handle_->FirstWarning();
    }

private:
    [[noreturn]] void Fail() const
    {
        RaiseUnreadable(ImageFormat::Tiff, handle_->LastError().empty() ? "damaged file" : handle_->LastError());
    }

    void ReadLayout()
    {
        Layout& l = layout_;
        uint32_t width = 0, height = 0;
        TIFFGetField(tif_, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif_, TIFFTAG_IMAGELENGTH, &height);
        if (width == 0 || height == 0 || !TBitmap::FitsInMemory(width, height, 32))
            RaiseUnreadable(ImageFormat::Tiff, "the picture is empty or too large");
        l.width = int(width), l.height = int(height);
        l.bits = Field<uint16_t>(tif_, TIFFTAG_BITSPERSAMPLE, 1);
        l.samples = Field<uint16_t>(tif_, TIFFTAG_SAMPLESPERPIXEL, 1);
        l.photometric = Field<uint16_t>(tif_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        l.separate = Field<uint16_t>(tif_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == PLANARCONFIG_SEPARATE;
        if (Field<uint16_t>(tif_, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT) != SAMPLEFORMAT_UINT)
            Unsupported("a sample format other than unsigned integers");
        if (l.photometric == PHOTOMETRIC_YCBCR && Field<uint16_t>(tif_, TIFFTAG_COMPRESSION, 1) == COMPRESSION_JPEG) {
            TIFFSetField(tif_, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            l.photometric = PHOTOMETRIC_RGB;
        }
        switch (l.photometric) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE:
        case PHOTOMETRIC_PALETTE:
            l.colours = 1;
            if (l.bits != 1 && l.bits != 2 && l.bits != 4 && l.bits != 8 && !(l.bits == 16 && l.photometric != PHOTOMETRIC_PALETTE))
                Unsupported(std::to_string(l.bits) + "-bit samples");
            break;
        case PHOTOMETRIC_RGB:
            l.colours = 3;
            if (l.bits != 8 && l.bits != 16)
                Unsupported(std::to_string(l.bits) + "-bit colour samples");
            break;
        default:
            Unsupported("photometric interpretation " + std::to_string(l.photometric) + " (only grey, palette and RGB are)");
        }
        if (l.samples < l.colours)
            RaiseUnreadable(ImageFormat::Tiff, "fewer samples than the colour needs");
        if (l.bits < 8 && l.samples != 1)
            Unsupported("packed samples with alpha");
        uint16_t extraCount = 0;
        uint16_t* extraTypes = nullptr;
        if (TIFFGetField(tif_, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) == 1 && extraCount > 0 &&
            l.samples > l.colours && (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA))
            l.alphaSample = l.colours;
        l.tiled = TIFFIsTiled(tif_);
        if (l.tiled) {
            TIFFGetField(tif_, TIFFTAG_TILEWIDTH, &l.tileWidth);
            TIFFGetField(tif_, TIFFTAG_TILELENGTH, &l.bandRows);
            if (l.tileWidth == 0 || l.bandRows == 0 || l.bandRows > uint32_t(l.height) * 2 + 16)
                RaiseUnreadable(ImageFormat::Tiff, "damaged tile size");
        } else {
            l.bandRows = std::clamp(Field<uint32_t>(tif_, TIFFTAG_ROWSPERSTRIP, height), 1u, height);
        }
    }

    void ReadPalette()
    {
        if (layout_.photometric != PHOTOMETRIC_PALETTE)
            return;
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (TIFFGetField(tif_, TIFFTAG_COLORMAP, &red, &green, &blue) != 1)
            RaiseUnreadable(ImageFormat::Tiff, "a palette picture without its palette");
        for (int i = 0; i < 1 << layout_.bits; ++i)
            palette_[size_t(i)] = {To8Bits(blue[i], 65535), To8Bits(green[i], 65535), To8Bits(red[i], 65535)};
    }

    void ReadMetadata()
    {
        uint32_t size = 0;
        void* data = nullptr;
        if (TIFFGetField(tif_, TIFFTAG_ICCPROFILE, &size, &data) == 1)
            metadata_.icc.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        if (TIFFGetField(tif_, TIFFTAG_XMLPACKET, &size, &data) == 1)
            metadata_.xmp.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        float x = 0, y = 0;
        if (TIFFGetField(tif_, TIFFTAG_XRESOLUTION, &x) == 1 && TIFFGetField(tif_, TIFFTAG_YRESOLUTION, &y) == 1) {
            const uint16_t unit = Field<uint16_t>(tif_, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
            const double perInch = unit == RESUNIT_INCH ? 1 : unit == RESUNIT_CENTIMETER ? 2.54 : 0;
            metadata_.dpiX = x * perInch;
            metadata_.dpiY = y * perInch;
        }
        const uint16_t orientation = Field<uint16_t>(tif_, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        metadata_.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
    }

    // Rows y .. y + rows - 1 as contiguous samples, rowBytes a row.
    void ReadBand(uint32_t y, uint32_t rows, size_t rowBytes, std::vector<uint8_t>& raw, std::vector<uint8_t>& plane)
    {
        const Layout& l = layout_;
        const int planes = l.separate ? l.samples : 1;
        const size_t planeRowBytes = l.separate ? rowBytes / size_t(l.samples) : rowBytes;
        if (l.separate)
            plane.resize(planeRowBytes * l.bandRows);
        for (int p = 0; p < planes; ++p) {
            uint8_t* target = l.separate ? plane.data() : raw.data();
            if (l.tiled)
                ReadTileRow(y, uint16_t(p), planeRowBytes, target);
            else if (TIFFReadEncodedStrip(tif_, TIFFComputeStrip(tif_, y, uint16_t(p)), target, tmsize_t(planeRowBytes * rows)) < 0)
                Fail();
            if (l.separate)
                Interleave(plane.data(), p, rows, raw.data());
        }
    }

    void ReadTileRow(uint32_t y, uint16_t plane, size_t rowBytes, uint8_t* target)
    {
        const Layout& l = layout_;
        const size_t tileRowBytes = size_t(TIFFTileRowSize(tif_));
        tile_.resize(size_t(TIFFTileSize(tif_)));
        for (uint32_t x = 0; x < uint32_t(l.width); x += l.tileWidth) {
            if (TIFFReadEncodedTile(tif_, TIFFComputeTile(tif_, x, y, 0, plane), tile_.data(), tmsize_t(tile_.size())) < 0)
                Fail();
            const size_t offset = size_t(x) * tileRowBytes / l.tileWidth;
            const size_t bytes = std::min(tileRowBytes, rowBytes - offset);
            for (uint32_t r = 0; r < l.bandRows && y + r < uint32_t(l.height); ++r)
                std::copy_n(tile_.data() + r * tileRowBytes, bytes, target + r * rowBytes + offset);
        }
    }

    // One plane's samples into their place among the pixel's samples.
    void Interleave(const uint8_t* plane, int sample, uint32_t rows, uint8_t* raw) const
    {
        const Layout& l = layout_;
        const size_t bytes = size_t(l.bits / 8), count = size_t(l.width) * rows;
        for (size_t i = 0; i < count; ++i)
            std::copy_n(plane + i * bytes, bytes, raw + (i * size_t(l.samples) + size_t(sample)) * bytes);
    }

    // A row of the file's samples into colour and alpha; `packed` holds up to 4 samples a pixel.
    void Unpack(const uint8_t* raw, uint8_t* packed, uint8_t* bgr, uint8_t* alpha) const
    {
        const Layout& l = layout_;
        if (l.photometric == PHOTOMETRIC_PALETTE || l.bits < 8) {
            UnpackIndexedOrPacked(raw, bgr, alpha);
            return;
        }
        const int channels = l.colours + (l.alphaSample >= 0 ? 1 : 0);
        const uint8_t* samples = raw;
        if (channels != l.samples) {  // samples beyond colour and alpha are left out
            const size_t bytes = size_t(l.bits / 8);
            for (size_t x = 0; x < size_t(l.width); ++x)
                std::copy_n(raw + x * size_t(l.samples) * bytes, size_t(channels) * bytes, packed + x * size_t(channels) * bytes);
            samples = packed;
        }
        SplitPixels(samples, channels, l.bits, l.width, bgr, alpha);
        if (l.photometric == PHOTOMETRIC_MINISWHITE)
            for (int i = 0; i < 3 * l.width; ++i)
                bgr[i] = uint8_t(255 - bgr[i]);
    }

    void UnpackIndexedOrPacked(const uint8_t* raw, uint8_t* bgr, uint8_t* alpha) const
    {
        const Layout& l = layout_;
        const unsigned max = (1u << l.bits) - 1;
        for (int x = 0; x < l.width; ++x, bgr += 3) {
            const unsigned v = l.bits == 8 ? raw[size_t(x) * size_t(l.samples)] : PackedSample(raw, size_t(x), l.bits);
            if (l.photometric == PHOTOMETRIC_PALETTE) {
                std::copy_n(palette_[v].data(), 3, bgr);
            } else {
                bgr[0] = bgr[1] = bgr[2] = To8Bits(l.photometric == PHOTOMETRIC_MINISWHITE ? max - v : v, max);
            }
            if (alpha)
                alpha[x] = raw[size_t(x) * size_t(l.samples) + size_t(l.alphaSample)];
        }
    }

    std::unique_ptr<TiffHandle> handle_;
    TIFF* tif_ = nullptr;
    Layout layout_;
    std::array<std::array<uint8_t, 3>, 256> palette_{};
    std::vector<uint8_t> tile_;
};

}  // namespace

std::unique_ptr<RowSource> OpenTiff(const std::string& path) { return std::make_unique<TiffSource>(path); }
