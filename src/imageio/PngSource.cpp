// PNG files read with libspng, a row at a time, from the file. A colour profile or XMP packet
// that inflates beyond kMetadataItemBound stops the library's reading: the file is read again
// with that chunk hidden from it.
#include "Formats.h"
#include "Exif.h"
#include "ImageFormat.h"
#include "BandPipe.h"
#include "PngChunks.h"
#include "SampleRows.h"

#include <spng.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace {

[[noreturn]] void Fail(int error) { RaiseUnreadable(ImageFormat::Png, spng_strerror(error)); }

void Check(int error)
{
    if (error)
        Fail(error);
}

// How the file's samples become 8-bit colour and alpha.
class Unpacker {
public:
    Unpacker(spng_ctx* ctx, const spng_ihdr& ihdr) : ihdr_(ihdr)
    {
        hasKey_ = spng_get_trns(ctx, &trns_) == 0;
        if (ihdr.color_type == SPNG_COLOR_TYPE_INDEXED) {
            spng_plte plte{};
            Check(spng_get_plte(ctx, &plte));
            for (uint32_t i = 0; i < plte.n_entries; ++i)
                palette_[i] = {plte.entries[i].blue, plte.entries[i].green, plte.entries[i].red,
                               hasKey_ && i < trns_.n_type3_entries ? trns_.type3_alpha[i] : uint8_t(255)};
            paletteSize_ = plte.n_entries;
        }
    }

    bool Alpha() const
    {
        return ihdr_.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA || ihdr_.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA || hasKey_;
    }

    // One row of the file's samples (host byte order for 16 bits) into colour and alpha.
    void Row(const uint8_t* samples, uint8_t* bgr, uint8_t* alpha) const
    {
        const int width = int(ihdr_.width), bits = ihdr_.bit_depth;
        switch (ihdr_.color_type) {
        case SPNG_COLOR_TYPE_INDEXED:
            for (int x = 0; x < width; ++x) {
                const unsigned i = bits == 8 ? samples[x] : PackedSample(samples, size_t(x), bits);
                if (i >= paletteSize_)
                    RaiseUnreadable(ImageFormat::Png, "a pixel names a colour beyond the palette");
                std::memcpy(bgr + 3 * x, palette_[i].data(), 3);
                if (alpha)
                    alpha[x] = palette_[i][3];
            }
            return;
        case SPNG_COLOR_TYPE_GRAYSCALE:
            if (bits < 8) {
                for (int x = 0; x < width; ++x) {
                    const unsigned v = PackedSample(samples, size_t(x), bits);
                    bgr[3 * x] = bgr[3 * x + 1] = bgr[3 * x + 2] = To8Bits(v, (1u << bits) - 1);
                    if (alpha)
                        alpha[x] = v == trns_.gray ? 0 : 255;
                }
                return;
            }
            break;
        default:
            break;
        }
        const int channels = ChannelCount();
        SplitPixels(samples, channels, bits, width, bgr, alpha);
        if (hasKey_ && alpha)
            KeyToAlpha(samples, channels, alpha);
    }

private:
    int ChannelCount() const
    {
        switch (ihdr_.color_type) {
        case SPNG_COLOR_TYPE_GRAYSCALE: return 1;
        case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return 2;
        case SPNG_COLOR_TYPE_TRUECOLOR: return 3;
        default: return 4;
        }
    }

    // A grey or colour picture's one transparent colour, compared in the file's own samples.
    void KeyToAlpha(const uint8_t* samples, int channels, uint8_t* alpha) const
    {
        const bool wide = ihdr_.bit_depth == 16;
        auto sample = [&](int x, int c) -> unsigned {
            const size_t i = size_t(x) * size_t(channels) + size_t(c);
            return wide ? reinterpret_cast<const uint16_t*>(samples)[i] : samples[i];
        };
        for (int x = 0; x < int(ihdr_.width); ++x)
            alpha[x] = (channels == 1 ? sample(x, 0) == trns_.gray
                                      : sample(x, 0) == trns_.red && sample(x, 1) == trns_.green && sample(x, 2) == trns_.blue)
                           ? 0 : 255;
    }

    spng_ihdr ihdr_;
    spng_trns trns_{};
    bool hasKey_ = false;
    std::array<std::array<uint8_t, 4>, 256> palette_{};
    uint32_t paletteSize_ = 0;
};

class PngSource : public RowSource {
public:
    PngSource(const std::string& path, MetadataReading reading) : file_(std::fopen(path.c_str(), "rb"), std::fclose)
    {
        if (!file_)
            RaiseUnreadable(ImageFormat::Png, "the file cannot be opened");
        stream_.emplace(file_.get());
        HideUnread(reading);
        while (!ReadChunks()) {
        }
        unpacker_.emplace(ctx_.get(), ihdr_);
        shape_ = {int(ihdr_.width), int(ihdr_.height), unpacker_->Alpha(), std::nullopt};
        ReadMetadata();
    }

    void Read(const RowTaker& take, ReadMode mode) override
    {
        size_t rowBytes = 0;
        Check(spng_decoded_image_size(ctx_.get(), SPNG_FMT_PNG, &rowBytes));
        rowBytes /= ihdr_.height;
        const bool interlaced = ihdr_.interlace_method != 0;
        // An interlaced picture is complete only after its last pass: it is decoded whole.
        std::vector<uint8_t> samples(rowBytes * (interlaced ? ihdr_.height : 1));
        if (interlaced)
            Check(spng_decode_image(ctx_.get(), samples.data(), samples.size(), SPNG_FMT_PNG, 0));
        else
            Check(spng_decode_image(ctx_.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE));
        ReadInBands(shape_, take, mode, [&](int y, uint8_t* colour, uint8_t* alpha) {
            const uint8_t* row = samples.data();
            if (interlaced) {
                row += rowBytes * size_t(y);
            } else {
                const int error = spng_decode_row(ctx_.get(), samples.data(), rowBytes);
                if (error != 0 && !(error == SPNG_EOI && y == shape_.height - 1))
                    Fail(error);
            }
            unpacker_->Row(row, colour, alpha);
        });
    }

private:
    // Hides the chunks that are not read: text other than the XMP packet, the profile and the
    // packet where only the orientation is read, and EXIF data beyond the bound (stored as they
    // are, they are known by their size).
    void HideUnread(MetadataReading reading)
    {
        for (PngChunk& chunk : stream_->Chunks()) {
            const bool text = chunk.type == "tEXt" || chunk.type == "zTXt" || chunk.type == "iTXt";
            chunk.hidden = (text && !chunk.xmp) || (reading == MetadataReading::OrientationOnly && (chunk.type == "iCCP" || chunk.xmp));
            if (chunk.type == "eXIf" && chunk.length > kMetadataItemBound)
                chunk.hidden = metadata_.oversized.exif = true;
        }
    }

    // Reads the file afresh up to its image data. False when a profile or XMP packet inflated
    // beyond the bound: every chunk of its kind is hidden then, to be read again, so that a file
    // is read at most three times.
    bool ReadChunks()
    {
        ctx_.reset(spng_ctx_new(0));
        if (!ctx_)
            throw std::bad_alloc();
        stream_->ReadFromStart(ctx_.get());
        // Damaged ancillary chunks are dropped; damaged pixels are an error. The library keeps
        // a byte of an inflated item for a terminating zero.
        spng_set_crc_action(ctx_.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
        spng_set_chunk_limits(ctx_.get(), kMetadataItemBound + 1, SIZE_MAX);
        Check(spng_get_ihdr(ctx_.get(), &ihdr_));
        if (!TBitmap::FitsInMemory(ihdr_.width, ihdr_.height, 32))
            RaiseUnreadable(ImageFormat::Png, "the picture is too large");
        spng_iccp iccp{};
        const int error = spng_get_iccp(ctx_.get(), &iccp);  // reads every chunk before the image data
        if (error == 0 || error == SPNG_ECHUNKAVAIL)
            return true;
        PngChunk* chunk = stream_->Current();
        if (error != SPNG_ECHUNK_LIMITS || !chunk || chunk->hidden || !(chunk->type == "iCCP" || chunk->xmp))
            Fail(error);
        for (PngChunk& other : stream_->Chunks())
            other.hidden = other.hidden || (other.type == chunk->type && other.xmp == chunk->xmp);
        (chunk->xmp ? metadata_.oversized.xmp : metadata_.oversized.icc) = true;
        return false;
    }

    void ReadMetadata()
    {
        spng_iccp iccp{};
        if (spng_get_iccp(ctx_.get(), &iccp) == 0)
            metadata_.icc.assign(iccp.profile, iccp.profile + iccp.profile_len);
        spng_exif exif{};
        if (spng_get_exif(ctx_.get(), &exif) == 0) {
            metadata_.exif.assign(exif.data, exif.data + exif.length);
            metadata_.orientation = ExifOrientation(metadata_.exif);
        }
        spng_phys phys{};
        if (spng_get_phys(ctx_.get(), &phys) == 0 && phys.unit_specifier == 1) {
            metadata_.dpiX = phys.ppu_x * 0.0254;
            metadata_.dpiY = phys.ppu_y * 0.0254;
        }
        uint32_t count = 0;
        if (spng_get_text(ctx_.get(), nullptr, &count) == 0 && count > 0) {
            std::vector<spng_text> texts(count);
            if (spng_get_text(ctx_.get(), texts.data(), &count) == 0)
                for (const spng_text& text : texts)
                    if (std::strcmp(text.keyword, "XML:com.adobe.xmp") == 0)
                        metadata_.xmp.assign(text.text, text.text + text.length);
        }
    }

    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
    std::optional<PngStream> stream_;
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx_{nullptr, spng_ctx_free};
    spng_ihdr ihdr_{};
    std::optional<Unpacker> unpacker_;
};

}  // namespace

std::unique_ptr<RowSource> OpenPng(const std::string& path, MetadataReading reading)
{
    return std::make_unique<PngSource>(path, reading);
}
