// TIFF files written with libtiff into memory, then to the file: 8-bit RGB (with alpha where
// the picture has it), LZW with the horizontal predictor, in strips written row by row; the
// EXIF tags are added with exiv2.
#include "Exception.h"
#include "Formats.h"
#include "SampleRows.h"
#include "TiffExif.h"
#include "TiffHandle.h"

namespace {

class TiffSink : public RowSink {
public:
    explicit TiffSink(SinkSettings settings) : s_(std::move(settings)) {}

    void Write(const RowProducer& produce) override
    {
        const std::unique_ptr<TiffHandle> handle = TiffHandle::WriteToMemory();
        TIFF* tif = handle->Get();
        if (!tif)
            Fail(*handle);
        Fields(tif);
        const int width = s_.shape.width;
        std::vector<uint8_t> colour(size_t(width) * 3), row(size_t(width) * (s_.shape.alpha ? 4 : 3));
        produce([&](const RowBand& band) {
            for (int y = band.from; y < band.to; ++y) {
                s_.mapping.colour(band.colour[y - band.from], colour.data(), width);
                InterleaveRgb(colour.data(), band.alpha ? band.alpha[y - band.from] : nullptr, width, row.data());
                if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0)
                    Fail(*handle);
            }
            return true;
        });
        if (!TIFFWriteDirectory(tif))
            Fail(*handle);
        handle->Close();
        if (s_.metadata.exif.empty())
            WriteFileWhole(s_.output, handle->Bytes(), s_.flush);
        else
            WriteTiffWithExif(s_.output, handle->TakeBytes(), s_.metadata.exif, s_.flush);
    }

private:
    [[noreturn]] static void Fail(const TiffHandle& handle) { throw EWriteError("TIFF: " + handle.LastError()); }

    void Fields(TIFF* tif) const
    {
        const bool alpha = s_.shape.alpha;
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(s_.shape.width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(s_.shape.height));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, alpha ? 4 : 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        if (alpha) {
            const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        const PictureMetadata& m = s_.metadata;
        if (!m.icc.empty())
            TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(m.icc.size()), m.icc.data());
        if (!m.xmp.empty())
            TIFFSetField(tif, TIFFTAG_XMLPACKET, uint32_t(m.xmp.size()), m.xmp.data());
        // Every TIFF file states a resolution; one the picture does not give is a ratio of 1 to
        // 1 in no unit, which readers take as none.
        const bool known = m.dpiX > 0 && m.dpiY > 0;
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, known ? RESUNIT_INCH : RESUNIT_NONE);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, known ? float(m.dpiX) : 1.0f);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, known ? float(m.dpiY) : 1.0f);
        if (m.orientation != 1)
            TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(m.orientation));
    }

    SinkSettings s_;
};

}  // namespace

std::unique_ptr<RowSink> CreateTiff(SinkSettings settings) { return std::make_unique<TiffSink>(std::move(settings)); }
