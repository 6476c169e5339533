// PNG files written with libspng, a row at a time, into memory and then to the file. A picture
// with a palette form and no alpha is written as 8-bit palette indices: a third of the samples
// to compress.
#include "Formats.h"
#include "Exception.h"
#include "ImageFormat.h"
#include "SampleRows.h"

#include <spng.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// SPNG_EOI, which the encoder returns once the last row is encoded, counts as success; any other
// nonzero code becomes EWriteError.
void Check(int error)
{
    if (error && error != SPNG_EOI)
        throw EWriteError(std::string("PNG: ") + spng_strerror(error));
}

class PngSink : public RowSink {
public:
    explicit PngSink(SinkSettings settings) : s_(std::move(settings)) {}

    void Write(const RowProducer& produce) override
    {
        // The context is freed on every way out, including errors thrown by `produce`.
        std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
        if (!ctx)
            throw std::bad_alloc();
        // The PNG is built in memory, so nothing reaches the file unless encoding finishes, and
        // the file is then written in one call.
        Check(spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1));
        // Palette indices are used only without alpha, because the palette entries written are all
        // opaque and no transparency chunk is added.
        const bool indexed = s_.mapping.index && !s_.shape.alpha;
        Header(ctx.get(), indexed);
        Metadata(ctx.get());
        // With no image buffer and progressive encoding, rows are supplied one by one through
        // spng_encode_row; the header and metadata must be set before this call.
        Check(spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE));
        const int width = s_.shape.width;
        // For a width of 100: 100 bytes when indexed, 400 with alpha, and 300 otherwise.
        const size_t rowBytes = size_t(width) * (indexed ? 1 : s_.shape.alpha ? 4 : 3);
        std::vector<uint8_t> colour(size_t(width) * 3), row(rowBytes);
        // Rows must arrive top to bottom, since this sink keeps the default TakesAnyOrder. Each
        // colour row is first mapped into `colour`, then reordered to red, green, blue with alpha
        // appended when present.
        produce([&](const RowBand& band) {
            for (int i = 0; i < band.to - band.from; ++i) {
                if (indexed) {
                    s_.mapping.index(band.colour[i], row.data(), width);
                } else {
                    s_.mapping.colour(band.colour[i], colour.data(), width);
                    InterleaveRgb(colour.data(), band.alpha ? band.alpha[i] : nullptr, width, row.data());
                }
                Check(spng_encode_row(ctx.get(), row.data(), row.size()));
            }
            return true;
        });
        size_t size = 0;
        int error = 0;
        // The encoded buffer is handed over by the context and freed here with free.
        std::unique_ptr<void, decltype(&std::free)> png(spng_get_png_buffer(ctx.get(), &size, &error), std::free);
        Check(error);
        WriteFileAtomically(s_.output, std::span(static_cast<const uint8_t*>(png.get()), size), s_.flush);
    }

private:
    // Sets 8-bit depth, the colour type and filtering, and, for indices, the palette.
    void Header(spng_ctx* ctx, bool indexed)
    {
        spng_ihdr ihdr{};
        ihdr.width = uint32_t(s_.shape.width);
        ihdr.height = uint32_t(s_.shape.height);
        ihdr.bit_depth = 8;
        ihdr.color_type = indexed ? SPNG_COLOR_TYPE_INDEXED
                          : s_.shape.alpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
        Check(spng_set_ihdr(ctx, &ihdr));
        if (indexed) {
            spng_plte plte{};
            plte.n_entries = uint32_t(s_.mapping.palette.size());
            for (size_t i = 0; i < s_.mapping.palette.size(); ++i) {
                const uint32_t c = s_.mapping.palette[i];
                // A packed colour has red in bits 0-7, green in 8-15 and blue in 16-23, so the
                // three shifts unpack it. The palette may hold at most the 256 entries that
                // spng_plte has room for.
                plte.entries[i] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 255};
            }
            Check(spng_set_plte(ctx, &plte));
            // Neighbouring indices of a monotone are neighbouring luminances: no filter helps
            // enough to pay for its choice, and the fastest deflate level keeps most of the gain.
            Check(spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE));
        } else {
            Check(spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_SUB | SPNG_FILTER_CHOICE_UP));
        }
        // The fastest deflate level is used for every colour type.
        Check(spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 1));
    }

    void Metadata(spng_ctx* ctx)
    {
        PictureMetadata& m = s_.metadata;
        if (!m.icc.empty()) {
            spng_iccp iccp{};
            std::strcpy(iccp.profile_name, "ICC profile");
            iccp.profile_len = m.icc.size();
            // The library is given a pointer into s_.metadata, which lives as long as this sink.
            iccp.profile = reinterpret_cast<char*>(m.icc.data());
            Check(spng_set_iccp(ctx, &iccp));
        }
        if (!m.exif.empty()) {
            spng_exif exif{m.exif.size(), reinterpret_cast<char*>(m.exif.data())};
            Check(spng_set_exif(ctx, &exif));
        }
        if (!m.xmp.empty()) {
            // The library keeps pointers to the chunks' data until the file is written, and reads
            // the text up to its end mark.
            xmpText_.assign(m.xmp.begin(), m.xmp.end());
            spng_text text{};
            std::strcpy(text.keyword, "XML:com.adobe.xmp");
            text.type = SPNG_ITXT;
            text.length = m.xmp.size();
            text.text = xmpText_.data();
            // The language tag and translated keyword are left empty.
            text.language_tag = const_cast<char*>("");
            text.translated_keyword = const_cast<char*>("");
            Check(spng_set_text(ctx, &text, 1));
        }
        if (m.dpiX > 0 && m.dpiY > 0) {
            // PNG stores pixels per metre with unit 1. For example, 300 dpi gives 300 / 0.0254 =
            // 11811.02, which rounds to 11811. Nothing is written unless both resolutions are
            // positive.
            spng_phys phys{uint32_t(std::lround(m.dpiX / 0.0254)), uint32_t(std::lround(m.dpiY / 0.0254)), 1};
            Check(spng_set_phys(ctx, &phys));
        }
    }

    SinkSettings s_;
    // A copy of the XMP packet that stays alive until the file has been encoded.
    std::string xmpText_;
};

}  // namespace

std::unique_ptr<RowSink> CreatePng(SinkSettings settings) { return std::make_unique<PngSink>(std::move(settings)); }
