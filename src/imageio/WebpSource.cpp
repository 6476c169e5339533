// WebP files (lossy or lossless, still) decoded whole with libwebp, straight into blue, green,
// red rows, or with alpha into rows of four bytes split a band at a time. The metadata chunks
// are read with libwebp's demuxer.
#include "BandPipe.h"
#include "Exif.h"
#include "Formats.h"
#include "ImageFormat.h"
#include "SampleRows.h"

#include <webp/decode.h>
#include <webp/demux.h>

namespace {

std::vector<uint8_t> Chunk(WebPDemuxer* demux, const char* fourcc)
{
    WebPChunkIterator chunk;
    std::vector<uint8_t> bytes;
    if (WebPDemuxGetChunk(demux, fourcc, 1, &chunk))
        bytes.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
    return bytes;
}

class WebpSource : public RowSource {
public:
    explicit WebpSource(std::vector<uint8_t> file) : file_(std::move(file))
    {
        WebPBitstreamFeatures features;
        if (WebPGetFeatures(file_.data(), file_.size(), &features) != VP8_STATUS_OK)
            RaiseUnreadable(ImageFormat::Webp, "damaged or truncated headers");
        if (features.has_animation)
            RaiseUnreadable(ImageFormat::Webp, "animated pictures are not supported");
        if (!TBitmap::FitsInMemory(features.width, features.height, 32))
            RaiseUnreadable(ImageFormat::Webp, "the picture is too large");
        shape_ = {features.width, features.height, features.has_alpha != 0, std::nullopt};
        const WebPData data{file_.data(), file_.size()};
        std::unique_ptr<WebPDemuxer, decltype(&WebPDemuxDelete)> demux(WebPDemux(&data), WebPDemuxDelete);
        if (demux) {
            metadata_.icc = Chunk(demux.get(), "ICCP");
            const std::vector<uint8_t> exif = Chunk(demux.get(), "EXIF");
            const std::span<const uint8_t> tiff = ExifWithoutHeader(exif);
            metadata_.exif.assign(tiff.begin(), tiff.end());
            metadata_.xmp = Chunk(demux.get(), "XMP ");
            metadata_.orientation = ExifOrientation(metadata_.exif);
        }
    }

    void Read(const RowTaker& take, ReadMode mode) override
    {
        const int width = shape_.width, height = shape_.height, channels = shape_.alpha ? 4 : 3;
        const size_t stride = size_t(width) * size_t(channels);
        std::vector<uint8_t> pixels(stride * size_t(height));
        const bool decoded = shape_.alpha
                                 ? WebPDecodeBGRAInto(file_.data(), file_.size(), pixels.data(), pixels.size(), int(stride))
                                 : WebPDecodeBGRInto(file_.data(), file_.size(), pixels.data(), pixels.size(), int(stride));
        if (!decoded)
            RaiseUnreadable(ImageFormat::Webp, "damaged or truncated picture data");
        file_ = {};
        if (!shape_.alpha) {
            std::vector<const uint8_t*> rows(static_cast<size_t>(height));
            for (int y = 0; y < height; ++y)
                rows[size_t(y)] = pixels.data() + size_t(y) * stride;
            HandInBands(take, rows);
            return;
        }
        ReadInBands(shape_, take, mode, [&](int y, uint8_t* colour, uint8_t* alpha) {
            const uint8_t* bgra = pixels.data() + size_t(y) * stride;
            for (int x = 0; x < width; ++x) {
                std::copy_n(bgra + 4 * x, 3, colour + 3 * x);
                alpha[x] = bgra[4 * x + 3];
            }
        });
    }

private:
    std::vector<uint8_t> file_;
};

}  // namespace

std::unique_ptr<RowSource> OpenWebp(std::vector<uint8_t> file) { return std::make_unique<WebpSource>(std::move(file)); }
