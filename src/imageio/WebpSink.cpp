// WebP files written with libwebp: lossless unless a quality is given, the metadata added as
// chunks with libwebp's muxer. The encoder takes the whole picture, which is gathered first.
#include "Exception.h"
#include "Formats.h"

#include <webp/encode.h>
#include <webp/mux.h>

namespace {

// libwebp's default lossless effort: a fair balance of size and time.
constexpr int kLosslessLevel = 6;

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

class WebpSink : public RowSink {
public:
    explicit WebpSink(SinkSettings settings) : s_(std::move(settings)) {}

    void Write(const RowProducer& produce) override
    {
        Picture p;
        p.picture.use_argb = 1;
        p.picture.width = s_.shape.width;
        p.picture.height = s_.shape.height;
        if (!WebPPictureAlloc(&p.picture))
            RaiseNotEnoughMemory();
        Gather(produce, p.picture);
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
        if (!WebPEncode(&config, &p.picture))
            Fail("the picture cannot be encoded");
        WriteFileAtomically(s_.output, WithMetadata({memory.writer.mem, memory.writer.size}), s_.flush);
    }

private:
    void Gather(const RowProducer& produce, WebPPicture& picture)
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
