// WebP files (lossy or lossless, still) decoded with libwebp's incremental decoder into blue,
// green, red rows, or with alpha into rows of four bytes that are split, and handed over in
// bands as they are decoded. The metadata chunks are read with libwebp's demuxer.
#include "BandPipe.h"
#include "Exif.h"
#include "Formats.h"
#include "HugePages.h"
#include "ImageFormat.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>

namespace {

// How much more of the file the decoder is given each time it needs more: small enough that
// a piece holds a few dozen rows of a photograph, large enough that feeding costs nothing.
constexpr size_t kPiece = size_t{64} << 10;

// The first chunk of the type, within kMetadataItemBound.
std::vector<uint8_t> Chunk(WebPDemuxer* demux, const char* fourcc, bool& oversized)
{
    WebPChunkIterator chunk;
    std::vector<uint8_t> bytes;
    if (WebPDemuxGetChunk(demux, fourcc, 1, &chunk))
        bytes = BoundedItem({chunk.chunk.bytes, chunk.chunk.size}, oversized);
    WebPDemuxReleaseChunkIterator(&chunk);
    return bytes;
}

class WebpSource : public RowSource {
public:
    WebpSource(std::vector<uint8_t> file, MetadataReading reading) : file_(std::move(file))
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
        if (!demux)
            return;
        const std::vector<uint8_t> exif = Chunk(demux.get(), "EXIF", metadata_.oversized.exif);
        const std::span<const uint8_t> tiff = ExifWithoutHeader(exif);
        metadata_.exif.assign(tiff.begin(), tiff.end());
        metadata_.orientation = ExifOrientation(metadata_.exif);
        if (reading == MetadataReading::All) {
            metadata_.icc = Chunk(demux.get(), "ICCP", metadata_.oversized.icc);
            metadata_.xmp = Chunk(demux.get(), "XMP ", metadata_.oversized.xmp);
        }
    }

    // Feeds the decoder the file a piece at a time and takes each row once it is decoded,
    // giving the decoded rows already taken back to the system before decoding further.
    void Read(const RowTaker& take, ReadMode mode) override
    {
        const size_t stride = size_t(shape_.width) * (shape_.alpha ? 4 : 3);
        ZeroedMemory pixels(stride * size_t(shape_.height), MemoryUse::FrontToBack);
        std::unique_ptr<WebPIDecoder, decltype(&WebPIDelete)> decoder(
            WebPINewRGB(shape_.alpha ? MODE_BGRA : MODE_BGR, pixels.Data(), stride * size_t(shape_.height), int(stride)),
            WebPIDelete);
        if (!decoder)
            RaiseNotEnoughMemory();
        size_t fed = 0;
        int decoded = 0;  // the rows above this one are decoded
        ReadInBands(shape_, take, mode, [&](int y, uint8_t* colour, uint8_t* alpha) {
            if (y >= decoded)
                pixels.ReleaseBelow(size_t(y) * stride);
            while (y >= decoded) {
                if (fed == file_.size())  // the whole file did not hold the row
                    RaiseUnreadable(ImageFormat::Webp, "damaged or truncated picture data");
                fed = std::min(file_.size(), fed + kPiece);
                const VP8StatusCode status = WebPIUpdate(decoder.get(), file_.data(), fed);
                if (status != VP8_STATUS_OK && status != VP8_STATUS_SUSPENDED)
                    RaiseUnreadable(ImageFormat::Webp, "damaged or truncated picture data");
                WebPIDecGetRGB(decoder.get(), &decoded, nullptr, nullptr, nullptr);
            }
            const uint8_t* row = pixels.Data() + size_t(y) * stride;
            if (!alpha) {
                std::copy_n(row, 3 * size_t(shape_.width), colour);
                return;
            }
            for (int x = 0; x < shape_.width; ++x) {
                std::copy_n(row + 4 * x, 3, colour + 3 * x);
                alpha[x] = row[4 * x + 3];
            }
        });
    }

private:
    std::vector<uint8_t> file_;
};

}  // namespace

std::unique_ptr<RowSource> OpenWebp(std::vector<uint8_t> file, MetadataReading reading)
{
    return std::make_unique<WebpSource>(std::move(file), reading);
}
