// HEIF/HEIC and AVIF files: the primary image, decoded whole with libheif, which also turns it
// as the file's transformations say; so its rows come upright, and an EXIF orientation, which
// such files must not apply again, is reset.
#include "BandPipe.h"
#include "Exif.h"
#include "Formats.h"
#include "ImageFormat.h"
#include "SampleRows.h"

#include <libheif/heif.h>

#include <cctype>
#include <cstring>

namespace {

// The library's message without the line break some of its messages end with: the command
// says each failure in one line.
std::string MessageOf(const heif_error& error)
{
    std::string message = error.message ? error.message : "";
    while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back())))
        message.pop_back();
    return message;
}

void Check(heif_error error)
{
    if (error.code != heif_error_Ok)
        RaiseUnreadable(ImageFormat::Heif, MessageOf(error));
}

using Context = std::unique_ptr<heif_context, decltype(&heif_context_free)>;
using Handle = std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)>;
using Image = std::unique_ptr<heif_image, decltype(&heif_image_release)>;

// The first metadata block of the type (and content type, when given), within
// kMetadataItemBound: its size is looked at before it is copied.
std::vector<uint8_t> MetadataBlock(heif_image_handle* handle, const char* type, const char* contentType, bool& oversized)
{
    const int count = heif_image_handle_get_number_of_metadata_blocks(handle, type);
    std::vector<heif_item_id> ids(size_t(std::max(count, 0)));
    heif_image_handle_get_list_of_metadata_block_IDs(handle, type, ids.data(), count);
    for (heif_item_id id : ids) {
        if (contentType && std::strcmp(heif_image_handle_get_metadata_content_type(handle, id), contentType) != 0)
            continue;
        const size_t size = heif_image_handle_get_metadata_size(handle, id);
        if (size > kMetadataItemBound) {
            oversized = true;
            return {};
        }
        std::vector<uint8_t> block(size);
        if (heif_image_handle_get_metadata(handle, id, block.data()).code == heif_error_Ok)
            return block;
    }
    return {};
}

class HeifSource : public RowSource {
public:
    HeifSource(std::vector<uint8_t> file, MetadataReading reading) : file_(std::move(file))
    {
        if (!context_)
            throw std::bad_alloc();
        Check(heif_context_read_from_memory_without_copy(context_.get(), file_.data(), file_.size(), nullptr));
        heif_image_handle* handle = nullptr;
        Check(heif_context_get_primary_image_handle(context_.get(), &handle));
        handle_.reset(handle);
        const int width = heif_image_handle_get_width(handle), height = heif_image_handle_get_height(handle);
        if (width <= 0 || height <= 0 || !TBitmap::FitsInMemory(width, height, 32))
            RaiseUnreadable(ImageFormat::Heif, "the picture is empty or too large");
        // A picture whose bit depth is not stated is no picture the decoder can be trusted with:
        // the library then decodes whatever its coded tiles declare, at any size.
        if (heif_image_handle_get_luma_bits_per_pixel(handle) <= 0)
            RaiseUnreadable(ImageFormat::Heif, "the bit depth is not stated");
        shape_ = {width, height, heif_image_handle_has_alpha_channel(handle) != 0, std::nullopt};
        if (reading == MetadataReading::All)  // the picture comes upright: nothing else tells its orientation
            ReadMetadata();
    }

    void Read(const RowTaker& take, ReadMode mode) override
    {
        const bool deep = heif_image_handle_get_luma_bits_per_pixel(handle_.get()) > 8;
        const heif_chroma chroma = deep ? (shape_.alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                        : (shape_.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
        heif_image* decoded = nullptr;
        Check(heif_decode_image(handle_.get(), &decoded, heif_colorspace_RGB, chroma, nullptr));
        const Image image(decoded, heif_image_release);
        // A damaged file that the library decodes as far as it can comes with its warnings.
        heif_error warning{};
        if (heif_image_get_decoding_warnings(decoded, 0, &warning, 1) > 0)
            warning_ = std::string(FormatName(ImageFormat::Heif)) + ": " + MessageOf(warning);
        int stride = 0;
        const uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
        const int bits = heif_image_get_bits_per_pixel_range(decoded, heif_channel_interleaved);
        if (!plane || heif_image_get_width(decoded, heif_channel_interleaved) != shape_.width ||
            heif_image_get_height(decoded, heif_channel_interleaved) != shape_.height)
            RaiseUnreadable(ImageFormat::Heif, "the decoded picture does not have its stated size");
        const int channels = shape_.alpha ? 4 : 3;
        ReadInBands(shape_, take, mode, [&](int y, uint8_t* colour, uint8_t* alpha) {
            SplitPixels(plane + size_t(y) * size_t(stride), channels, bits, shape_.width, colour, alpha);
        });
    }

private:
    void ReadMetadata()
    {
        heif_image_handle* handle = handle_.get();
        const heif_color_profile_type profile = heif_image_handle_get_color_profile_type(handle);
        const size_t profileSize = heif_image_handle_get_raw_color_profile_size(handle);
        if ((profile == heif_color_profile_type_prof || profile == heif_color_profile_type_rICC) &&
            !(metadata_.oversized.icc = profileSize > kMetadataItemBound)) {
            metadata_.icc.resize(profileSize);
            if (heif_image_handle_get_raw_color_profile(handle, metadata_.icc.data()).code != heif_error_Ok)
                metadata_.icc.clear();
        }
        metadata_.exif = ExifFromBox(MetadataBlock(handle, "Exif", nullptr, metadata_.oversized.exif));
        ResetExifOrientation(metadata_.exif);
        metadata_.xmp = MetadataBlock(handle, "mime", "application/rdf+xml", metadata_.oversized.xmp);
    }

    std::vector<uint8_t> file_;
    Context context_{heif_context_alloc(), heif_context_free};
    Handle handle_{nullptr, heif_image_handle_release};
};

}  // namespace

std::unique_ptr<RowSource> OpenHeif(std::vector<uint8_t> file, MetadataReading reading)
{
    return std::make_unique<HeifSource>(std::move(file), reading);
}
