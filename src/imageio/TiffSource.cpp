// TIFF files read with libtiff: the first page, in strips or tiles, a strip or a row of tiles
// at a time. Grey (1 to 16 bits, black or white as zero), palette (1 to 8 bits) and RGB (8 or 16
// bits) pictures, with alpha where an extra sample is one; JPEG-compressed YCbCr comes out as
// RGB from the library. A sink that takes rows in any order gets each band from whichever
// processor decoded it, each processor with a handle of its own on the file.
#include "Formats.h"
#include "ImageFormat.h"
#include "BandPipe.h"
#include "BandsAtOnce.h"
#include "Processors.h"
#include "SampleRows.h"
#include "TiffExif.h"
#include "TiffHandle.h"
#include "HugePages.h"

#include <algorithm>
#include <array>
#include <climits>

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

// One thread's reading of the file: its handle (a libtiff handle serves one thread at a time)
// and the buffers of a band.
struct BandDecoder {
    BandDecoder(TiffHandle& h, size_t bandBytes) : handle(h), tif(h.Get()), raw(bandBytes) {}
    TiffHandle& handle;
    TIFF* tif;
    ZeroedMemory raw;             // the band's rows of samples
    std::vector<uint8_t> plane;   // one plane of a band of separate planes
    std::vector<uint8_t> tile;
    std::vector<uint8_t> packed;  // a row's colour and alpha samples alone
};

// Whether the tiles suit the picture, checked before a tile's memory is asked for. Tiles are
// copied into rows a whole byte at a time, so each must start on a byte (the format asks for
// sides of a multiple of 16 pixels). A tile need not reach past the picture by more than the
// rounding to 16, but writers give a small picture their usual tiles (256 pixels a side, say):
// a tile beyond the picture is taken up to kLargestSpareTile pixels. A larger one would take
// gigabytes for a picture of a few pixels.
constexpr uint64_t kLargestSpareTile = uint64_t{1} << 20;

bool TileFits(const Layout& l)
{
    const auto rounded = [](int side) { return (uint64_t(side) + 15) / 16 * 16; };
    const uint64_t tileWidth = l.tileWidth, tileHeight = l.bandRows;
    const bool withinPicture = tileWidth <= rounded(l.width) && tileHeight <= rounded(l.height);
    return tileWidth > 0 && tileHeight > 0 && tileWidth * uint64_t(l.bits) * uint64_t(l.samples) % 8 == 0 &&
           (withinPicture || tileWidth * tileHeight <= kLargestSpareTile);
}

class TiffSource : public RowSource {
public:
    TiffSource(const std::string& path, MetadataReading reading) : path_(path), handle_(TiffHandle::Read(path))
    {
        tif_ = handle_->Get();
        if (!tif_)
            Fail(*handle_);
        ReadLayout();
        ReadPalette();
        ReadMetadata(reading);
        shape_ = {layout_.width, layout_.height, layout_.alphaSample >= 0, std::nullopt};
    }

    // The library's warnings on the file's directory (a tag it does not know, say) are not about
    // the picture; what it made good in the pixel data (a strip that ends without its code,
    // damaged JPEG data it filled in) is the warning.
    void Read(const RowTaker& take, ReadMode mode) override
    {
        handle_->ForgetWarnings();
        const std::string warning = mode.anyOrder ? ReadAtOnce(take, mode.spareProcessors ? ProcessorsAvailable() : 1)
                                                  : ReadInOrder(take, mode);
        if (!warning.empty())
            warning_ = std::string(FormatName(ImageFormat::Tiff)) + ": " + warning;
    }

private:
    // Each strip (or row of tiles) is read when its first row is wanted.
    std::string ReadInOrder(const RowTaker& take, ReadMode mode)
    {
        BandDecoder decoder(*handle_, BandBytes());
        ReadInBands(shape_, take, mode, [&](int y, uint8_t* colour, uint8_t* alpha) {
            const uint32_t band = uint32_t(y) / layout_.bandRows;
            if (uint32_t(y) == band * layout_.bandRows)
                ReadBand(decoder, band);
            Unpack(decoder, uint32_t(y) - band * layout_.bandRows, colour, alpha);
        });
        return handle_->FirstWarning();
    }

    // Strips (or rows of tiles) decoded on up to `threads` threads at once, the first with the
    // source's handle and each other with one of its own. Each thread holds a band of samples;
    // together they stay within a quarter of the picture's 8-bit size, or 16 MB for a small one.
    std::string ReadAtOnce(const RowTaker& take, int threads)
    {
        const Layout& l = layout_;
        const int bands = int((uint32_t(l.height) - 1) / l.bandRows + 1);
        const size_t bandBytes = BandBytes(), pictureBytes = size_t(l.width) * size_t(l.height) * 3;
        const size_t heldBytes = std::max(pictureBytes / 4, size_t{16} << 20);
        threads = std::clamp(int(std::min<size_t>(heldBytes / bandBytes, INT_MAX)), 1, threads);
        const int handRows = std::clamp((1 << 18) / (3 * l.width), 1, int(l.bandRows));
        std::vector<std::unique_ptr<TiffHandle>> handles;
        std::vector<std::unique_ptr<BandDecoder>> decoders;
        std::vector<std::unique_ptr<BandRows>> rows;
        return ReadBandsAtOnce(bands, threads, [&](int thread) -> BandReader {
            TiffHandle& handle = thread == 0 ? *handle_ : *handles.emplace_back(OpenAgain());
            BandDecoder& decoder = *decoders.emplace_back(std::make_unique<BandDecoder>(handle, bandBytes));
            BandRows& handed = *rows.emplace_back(std::make_unique<BandRows>(l.width, handRows, shape_.alpha));
            return [this, &take, &decoder, &handed, handRows](int band, std::string& warning) {
                return ReadAndHand(decoder, uint32_t(band), handed, handRows, take, warning);
            };
        });
    }

    // Decodes a band and hands its rows over, `handRows` at a time.
    bool ReadAndHand(BandDecoder& decoder, uint32_t band, BandRows& rows, int handRows, const RowTaker& take, std::string& warning)
    {
        const uint32_t first = band * layout_.bandRows, count = std::min(layout_.bandRows, uint32_t(layout_.height) - first);
        ReadBand(decoder, band);
        warning = decoder.handle.FirstWarning();
        decoder.handle.ForgetWarnings();
        for (uint32_t y = 0; y < count; y += uint32_t(handRows)) {
            const int n = int(std::min(count - y, uint32_t(handRows)));
            for (int i = 0; i < n; ++i)
                Unpack(decoder, y + uint32_t(i), rows.Colour(i), rows.Alpha(i));
            if (!take(rows.Band(int(first + y), n)))
                return false;
        }
        return true;
    }

    // Another handle on the file, set up as the first.
    std::unique_ptr<TiffHandle> OpenAgain() const
    {
        std::unique_ptr<TiffHandle> handle = TiffHandle::Read(path_);
        if (!handle->Get())
            Fail(*handle);
        PrepareDecoding(handle->Get());
        handle->ForgetWarnings();
        return handle;
    }

    [[noreturn]] static void Fail(const TiffHandle& handle)
    {
        RaiseUnreadable(ImageFormat::Tiff, handle.LastError().empty() ? "damaged file" : handle.LastError());
    }

    // JPEG-compressed YCbCr is decoded as RGB by the library.
    void PrepareDecoding(TIFF* tif) const
    {
        if (ycbcrAsRgb_)
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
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
        // One sample a pixel lies the same in planes as contiguous, packed samples below 8 bits too.
        l.separate = l.samples > 1 && Field<uint16_t>(tif_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == PLANARCONFIG_SEPARATE;
        if (Field<uint16_t>(tif_, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT) != SAMPLEFORMAT_UINT)
            Unsupported("a sample format other than unsigned integers");
        ycbcrAsRgb_ = l.photometric == PHOTOMETRIC_YCBCR && Field<uint16_t>(tif_, TIFFTAG_COMPRESSION, 1) == COMPRESSION_JPEG;
        PrepareDecoding(tif_);
        if (ycbcrAsRgb_)
            l.photometric = PHOTOMETRIC_RGB;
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
            if (!TileFits(l))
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

    // The orientation and resolution are tags of the picture's own; the other items are read
    // only when all metadata is.
    void ReadMetadata(MetadataReading reading)
    {
        if (reading == MetadataReading::All) {
            uint32_t size = 0;
            void* data = nullptr;
            if (TIFFGetField(tif_, TIFFTAG_ICCPROFILE, &size, &data) == 1)
                metadata_.icc = BoundedItem({static_cast<uint8_t*>(data), size}, metadata_.oversized.icc);
            if (TIFFGetField(tif_, TIFFTAG_XMLPACKET, &size, &data) == 1)
                metadata_.xmp = BoundedItem({static_cast<uint8_t*>(data), size}, metadata_.oversized.xmp);
            metadata_.exif = ReadTiffExif(path_);
            metadata_.exif = BoundedItem(metadata_.exif, metadata_.oversized.exif);
        }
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

    size_t RowBytes() const { return (size_t(layout_.width) * size_t(layout_.samples) * size_t(layout_.bits) + 7) / 8; }
    // A band's rows within the picture: tiles may reach below it.
    size_t BandHeight() const { return std::min(layout_.bandRows, uint32_t(layout_.height)); }
    size_t BandBytes() const { return RowBytes() * BandHeight(); }

    // The rows of band `band` as contiguous samples, RowBytes() a row, in the decoder's raw.
    void ReadBand(BandDecoder& d, uint32_t band)
    {
        const Layout& l = layout_;
        const uint32_t y = band * l.bandRows, rows = std::min(l.bandRows, uint32_t(l.height) - y);
        const int planes = l.separate ? l.samples : 1;
        const size_t rowBytes = RowBytes(), planeRowBytes = l.separate ? rowBytes / size_t(l.samples) : rowBytes;
        if (l.separate)
            d.plane.resize(planeRowBytes * BandHeight());
        for (int p = 0; p < planes; ++p) {
            uint8_t* target = l.separate ? d.plane.data() : d.raw.Data();
            if (l.tiled)
                ReadTileRow(d, y, uint16_t(p), planeRowBytes, target);
            else if (TIFFReadEncodedStrip(d.tif, TIFFComputeStrip(d.tif, y, uint16_t(p)), target, tmsize_t(planeRowBytes * rows)) < 0)
                Fail(d.handle);
            if (l.separate)
                Interleave(d.plane.data(), p, rows, d.raw.Data());
        }
    }

    void ReadTileRow(BandDecoder& d, uint32_t y, uint16_t plane, size_t rowBytes, uint8_t* target)
    {
        const Layout& l = layout_;
        const size_t tileRowBytes = size_t(TIFFTileRowSize(d.tif));
        d.tile.resize(size_t(TIFFTileSize(d.tif)));
        for (uint32_t x = 0; x < uint32_t(l.width); x += l.tileWidth) {
            if (TIFFReadEncodedTile(d.tif, TIFFComputeTile(d.tif, x, y, 0, plane), d.tile.data(), tmsize_t(d.tile.size())) < 0)
                Fail(d.handle);
            const size_t offset = size_t(x) * tileRowBytes / l.tileWidth;
            const size_t bytes = std::min(tileRowBytes, rowBytes - offset);
            for (uint32_t r = 0; r < l.bandRows && y + r < uint32_t(l.height); ++r)
                std::copy_n(d.tile.data() + r * tileRowBytes, bytes, target + r * rowBytes + offset);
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

    // Row `row` of the decoder's band into colour and alpha.
    void Unpack(BandDecoder& d, uint32_t row, uint8_t* bgr, uint8_t* alpha) const
    {
        const Layout& l = layout_;
        const uint8_t* raw = d.raw.Data() + row * RowBytes();
        if (l.photometric == PHOTOMETRIC_PALETTE || l.bits < 8) {
            UnpackIndexedOrPacked(raw, bgr, alpha);
            return;
        }
        const int channels = l.colours + (l.alphaSample >= 0 ? 1 : 0);
        const uint8_t* samples = raw;
        if (channels != l.samples) {  // samples beyond colour and alpha are left out
            const size_t bytes = size_t(l.bits / 8);
            d.packed.resize(size_t(l.width) * size_t(channels) * bytes);
            for (size_t x = 0; x < size_t(l.width); ++x)
                std::copy_n(raw + x * size_t(l.samples) * bytes, size_t(channels) * bytes, d.packed.data() + x * size_t(channels) * bytes);
            samples = d.packed.data();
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

    std::string path_;
    std::unique_ptr<TiffHandle> handle_;
    TIFF* tif_ = nullptr;
    Layout layout_;
    bool ycbcrAsRgb_ = false;
    std::array<std::array<uint8_t, 3>, 256> palette_{};
};

}  // namespace

std::unique_ptr<RowSource> OpenTiff(const std::string& path, MetadataReading reading)
{
    return std::make_unique<TiffSource>(path, reading);
}
