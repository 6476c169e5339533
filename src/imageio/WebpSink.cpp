// WebP files written with libwebp: lossless unless a quality is given, the metadata added as
// chunks with libwebp's muxer. The encoder takes the whole picture, which is gathered first:
// as ARGB for lossless files, and for lossy ones straight as the encoder's YUV planes (half the
// size), converted by libwebp a few rows at a time.
#include "Exception.h"
#include "FailureTexts.h"
#include "Formats.h"
#include "SampleRows.h"

#include <webp/encode.h>
#include <webp/mux.h>

namespace {

// libwebp's default lossless effort: a fair balance of size and time.
constexpr int kLosslessLevel = 6;

// Rows converted to YUV at a time: even, as each chroma sample covers two rows, so that the
// planes are those of the whole picture converted at once.
constexpr int kYuvRows = 16;

struct Picture {
    WebPPicture picture;
    Picture() { WebPPictureInit(&picture); }
    ~Picture() { WebPPictureFree(&picture); }
};

struct Memory {
    WebPMemoryWriter writer;
    Memory() { WebPMemoryWriterInit(&writer); }
    ~Memory() { WebPMemoryWriterClear(&writer); }
};

[[noreturn]] void Fail(const char* what) { throw EWriteError(std::string("WebP: ") + what); }

// libwebp asks between the steps of its encoding whether to go on: not once the run is stopped,
// as a large lossless picture takes seconds.
int GoOn(int, const WebPPicture* picture)
{
    const auto* stop = static_cast<const std::atomic<bool>*>(picture->user_data);
    return stop && *stop ? 0 : 1;
}

class WebpSink : public RowSink {
public:
    // A picture larger than the format holds is refused here, before any of it is read.
    explicit WebpSink(SinkSettings settings) : s_(std::move(settings))
    {
        static_assert(WEBP_MAX_DIMENSION == 16383, "kWebpTooLarge states the bound");
        if (s_.shape.width > WEBP_MAX_DIMENSION || s_.shape.height > WEBP_MAX_DIMENSION)
            throw EWriteError(std::string(kWebpTooLarge) + ": " + std::to_string(s_.shape.width) + "x" +
                              std::to_string(s_.shape.height));
    }

    void Write(const RowProducer& produce) override
    {
        Picture p;
        p.picture.use_argb = s_.quality ? 0 : 1;  // lossless works on ARGB, lossy on the YUV planes
        p.picture.colorspace = s_.shape.alpha ? WEBP_YUV420A : WEBP_YUV420;
        p.picture.width = s_.shape.width;
        p.picture.height = s_.shape.height;
        if (!WebPPictureAlloc(&p.picture))
            RaiseNotEnoughMemory();
        if (s_.quality)
            GatherYuv(produce, p.picture);
        else
            GatherArgb(produce, p.picture);
        WebPConfig config;
        if (!WebPConfigInit(&config))
            Fail("the library does not match its header");
        if (s_.quality) {
            config.quality = float(*s_.quality);
        } else {
            WebPConfigLosslessPreset(&config, kLosslessLevel);
        }
        config.exact = 1;  // the colour of clear pixels is kept, as the other writers keep it
        Memory memory;
        p.picture.writer = WebPMemoryWrite;
        p.picture.custom_ptr = &memory.writer;
        p.picture.progress_hook = GoOn;
        p.picture.user_data = const_cast<std::atomic<bool>*>(s_.stop);
        if (!WebPEncode(&config, &p.picture))
            throw EWriteError(p.picture.error_code == VP8_ENC_ERROR_USER_ABORT ? std::string("WebP: the encoding was stopped") : kWebpNotEncoded);
        WriteFileWhole(s_.output, WithMetadata({memory.writer.mem, memory.writer.size}), s_.flush);
    }

private:
    void GatherArgb(const RowProducer& produce, WebPPicture& picture)
    {
        const int width = s_.shape.width;
        std::vector<uint8_t> colour(size_t(width) * 3);
        produce([&](const RowBand& band) {
            for (int y = band.from; y < band.to; ++y) {
                s_.mapping.colour(band.colour[y - band.from], colour.data(), width);
                const uint8_t* alpha = band.alpha ? band.alpha[y - band.from] : nullptr;
                uint32_t* argb = picture.argb + size_t(y) * size_t(picture.argb_stride);
                for (int x = 0; x < width; ++x)
                    argb[x] = uint32_t(alpha ? alpha[x] : 255) << 24 | uint32_t(colour[3 * x + 2]) << 16 |
                              uint32_t(colour[3 * x + 1]) << 8 | colour[3 * x];
            }
            return true;
        });
    }

    // Interleaves kYuvRows rows at a time as red, green, blue (alpha) samples and has libwebp
    // convert them into the picture's planes.
    void GatherYuv(const RowProducer& produce, WebPPicture& picture)
    {
        const int width = s_.shape.width, channels = s_.shape.alpha ? 4 : 3;
        const size_t stride = size_t(width) * size_t(channels);
        std::vector<uint8_t> colour(size_t(width) * 3), samples(stride * kYuvRows);
        produce([&](const RowBand& band) {
            for (int y = band.from; y < band.to; ++y) {
                s_.mapping.colour(band.colour[y - band.from], colour.data(), width);
                InterleaveRgb(colour.data(), band.alpha ? band.alpha[y - band.from] : nullptr, width,
                              samples.data() + size_t(y % kYuvRows) * stride);
                if (y % kYuvRows == kYuvRows - 1 || y == s_.shape.height - 1)
                    ConvertRows(samples.data(), y / kYuvRows * kYuvRows, y + 1, picture);
            }
            return true;
        });
    }

    // Converts the interleaved rows from .. to - 1 into the picture's planes.
    void ConvertRows(const uint8_t* samples, int from, int to, WebPPicture& picture) const
    {
        const int width = s_.shape.width, stride = width * (s_.shape.alpha ? 4 : 3);
        Picture rows;
        rows.picture.width = width;
        rows.picture.height = to - from;
        if (!(s_.shape.alpha ? WebPPictureImportRGBA(&rows.picture, samples, stride)
                             : WebPPictureImportRGB(&rows.picture, samples, stride)))
            RaiseNotEnoughMemory();
        const WebPPicture& part = rows.picture;
        CopyPlane(part.y, part.y_stride, picture.y + size_t(from) * size_t(picture.y_stride), picture.y_stride, width, to - from);
        const int chromaFrom = from / 2, chromaRows = (to - from + 1) / 2, chromaWidth = (width + 1) / 2;
        CopyPlane(part.u, part.uv_stride, picture.u + size_t(chromaFrom) * size_t(picture.uv_stride), picture.uv_stride, chromaWidth, chromaRows);
        CopyPlane(part.v, part.uv_stride, picture.v + size_t(chromaFrom) * size_t(picture.uv_stride), picture.uv_stride, chromaWidth, chromaRows);
        if (s_.shape.alpha)  // libwebp leaves out the alpha plane of opaque rows
            CopyPlane(part.a, part.a_stride, picture.a + size_t(from) * size_t(picture.a_stride), picture.a_stride, width, to - from);
    }

    // Copies `rows` rows of `width` bytes; a missing (alpha) plane gives opaque rows.
    static void CopyPlane(const uint8_t* src, int srcStride, uint8_t* dst, int dstStride, int width, int rows)
    {
        for (int y = 0; y < rows; ++y, dst += dstStride) {
            if (src)
                std::copy_n(src + size_t(y) * size_t(srcStride), width, dst);
            else
                std::fill_n(dst, width, uint8_t{255});
        }
    }

    // The encoded picture with the colour profile, EXIF and XMP chunks, when there are any.
    std::vector<uint8_t> WithMetadata(std::span<const uint8_t> encoded) const
    {
        const PictureMetadata& m = s_.metadata;
        if (m.icc.empty() && m.exif.empty() && m.xmp.empty())
            return {encoded.begin(), encoded.end()};
        std::unique_ptr<WebPMux, decltype(&WebPMuxDelete)> mux(WebPMuxNew(), WebPMuxDelete);
        const WebPData image{encoded.data(), encoded.size()};
        if (!mux || WebPMuxSetImage(mux.get(), &image, 1) != WEBP_MUX_OK)
            Fail("the metadata cannot be added");
        for (const auto& [fourcc, bytes] : {std::pair{"ICCP", &m.icc}, std::pair{"EXIF", &m.exif}, std::pair{"XMP ", &m.xmp}}) {
            const WebPData chunk{bytes->data(), bytes->size()};
            if (!bytes->empty() && WebPMuxSetChunk(mux.get(), fourcc, &chunk, 1) != WEBP_MUX_OK)
                Fail("the metadata cannot be added");
        }
        WebPData assembled{};
        if (WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK)
            Fail("the metadata cannot be added");
        std::vector<uint8_t> bytes(assembled.bytes, assembled.bytes + assembled.size);
        WebPDataClear(&assembled);
        return bytes;
    }

    SinkSettings s_;
};

}  // namespace

std::unique_ptr<RowSink> CreateWebp(SinkSettings settings) { return std::make_unique<WebpSink>(std::move(settings)); }
