// JPEG XL files decoded whole with libjxl, which turns the picture upright as the file says: its
// rows come upright, and an EXIF orientation is reset. The colour profile is the file's own;
// EXIF and XMP come from the boxes ahead of the picture, inflated no further than
// kMetadataItemBound, and only when all metadata is read.
#include "BandPipe.h"
#include "Exif.h"
#include "Formats.h"
#include "ImageFormat.h"
#include "SampleRows.h"

#include <jxl/decode.h>
#include <jxl/decode_cxx.h>

#include <algorithm>
#include <cstring>

namespace {

// The first buffer each gathered box gets, 65536 bytes; GrowBox doubles it as the box needs more,
// up to kMetadataItemBound.
constexpr size_t kFirstBoxBuffer = 1 << 16;

// The constructor drives the decoder as far as the colour encoding, so the shape, the pixel
// format, the profile and the boxes ahead of the picture are known at open; Read then drives it on
// to the full picture.
class JxlSource : public RowSource {
public:
    // The whole file is given as input and the input is closed at once, so any later request for
    // more input means the file ended early. Boxes are subscribed to only when all metadata is
    // read, and are asked for inflated.
    JxlSource(std::vector<uint8_t> file, MetadataReading reading) : file_(std::move(file))
    {
        const bool all = reading == MetadataReading::All;
        if (!decoder_ || JxlDecoderSubscribeEvents(decoder_.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE |
                                                                         (all ? JXL_DEC_BOX : 0)) != JXL_DEC_SUCCESS ||
            JxlDecoderSetDecompressBoxes(decoder_.get(), JXL_TRUE) != JXL_DEC_SUCCESS ||
            JxlDecoderSetInput(decoder_.get(), file_.data(), file_.size()) != JXL_DEC_SUCCESS)
            throw std::bad_alloc();
        JxlDecoderCloseInput(decoder_.get());
        // Basic info comes before the colour encoding, so ReadBasicInfo has set shape_ and format_
        // by the time this loop stops; boxes met on the way are gathered inside Next.
        for (JxlDecoderStatus status = Next(); status != JXL_DEC_COLOR_ENCODING; status = Next())
            if (status == JXL_DEC_BASIC_INFO)
                ReadBasicInfo();
        size_t size = 0;
        // The assignment inside the condition records whether the profile exceeds the bound; only
        // a profile within it is fetched, and one that fails to be fetched is dropped rather than
        // kept half-filled.
        if (all && JxlDecoderGetICCProfileSize(decoder_.get(), nullptr, JXL_COLOR_PROFILE_TARGET_ORIGINAL, &size) == JXL_DEC_SUCCESS &&
            !(metadata_.oversized.icc = size > kMetadataItemBound)) {
            metadata_.icc.resize(size);
            if (JxlDecoderGetColorAsICCProfile(decoder_.get(), nullptr, JXL_COLOR_PROFILE_TARGET_ORIGINAL, metadata_.icc.data(),
                                               size) != JXL_DEC_SUCCESS)
                metadata_.icc.clear();
        }
    }

    void Read(const RowTaker& take, ReadMode mode) override
    {
        // Bytes a row: for example width 100, RGBA, 16-bit samples gives 100 * 4 * 2 = 800.
        const size_t stride = size_t(shape_.width) * size_t(format_.num_channels) * (format_.data_type == JXL_TYPE_UINT16 ? 2 : 1);
        std::vector<uint8_t> pixels(stride * size_t(shape_.height));
        // The whole picture goes into one buffer, handed over when the decoder asks for it; rows
        // are split into colour and alpha afterwards.
        for (JxlDecoderStatus status = Next(); status != JXL_DEC_FULL_IMAGE; status = Next())
            if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER &&
                JxlDecoderSetImageOutBuffer(decoder_.get(), &format_, pixels.data(), pixels.size()) != JXL_DEC_SUCCESS)
                RaiseUnreadable(ImageFormat::Jxl, "the picture's layout is not supported");
        const int bits = format_.data_type == JXL_TYPE_UINT16 ? 16 : 8;
        ReadInBands(shape_, take, mode, [&](int y, uint8_t* colour, uint8_t* alpha) {
            SplitPixels(pixels.data() + size_t(y) * stride, int(format_.num_channels), bits, shape_.width, colour, alpha);
        });
    }

private:
    // The decoder's next event that concerns the caller; boxes are gathered on the way.
    JxlDecoderStatus Next()
    {
        for (;;) {
            // With the input closed, needing more input or succeeding before the awaited event
            // both mean the file is cut short.
            const JxlDecoderStatus status = JxlDecoderProcessInput(decoder_.get());
            switch (status) {
            case JXL_DEC_ERROR:
                RaiseUnreadable(ImageFormat::Jxl, "damaged file");
            case JXL_DEC_NEED_MORE_INPUT:
            case JXL_DEC_SUCCESS:
                RaiseUnreadable(ImageFormat::Jxl, "truncated file");
            // A new box ends the one being gathered before its own buffer is set.
            case JXL_DEC_BOX:
                FinishBox();
                StartBox();
                break;
            case JXL_DEC_BOX_NEED_MORE_OUTPUT:
                GrowBox();
                break;
            default:
                // Any other event closes the box in progress before returning, so its size is
                // trimmed while its buffer is still the decoder's.
                FinishBox();
                return status;
            }
        }
    }

    void ReadBasicInfo()
    {
        JxlBasicInfo info{};
        if (JxlDecoderGetBasicInfo(decoder_.get(), &info) != JXL_DEC_SUCCESS)
            RaiseUnreadable(ImageFormat::Jxl, "damaged headers");
        // The picture comes turned: orientations 5 to 8 swap its sides.
        const bool turned = info.orientation >= JXL_ORIENT_TRANSPOSE;
        // Orientations 5 to 8 swap the sides: a 4000 x 3000 picture with orientation 6 comes out
        // 3000 x 4000.
        const uint32_t width = turned ? info.ysize : info.xsize, height = turned ? info.xsize : info.ysize;
        if (!TBitmap::FitsInMemory(width, height, 32))
            RaiseUnreadable(ImageFormat::Jxl, "the picture is too large");
        shape_ = {int(width), int(height), info.alpha_bits > 0, std::nullopt};
        // One extra channel for alpha; samples deeper than 8 bits, 10-bit for example, are asked
        // for as 16-bit.
        format_ = {info.num_color_channels + (shape_.alpha ? 1u : 0u),
                   info.bits_per_sample > 8 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    }

    void StartBox()
    {
        JxlBoxType type;
        if (JxlDecoderGetBoxType(decoder_.get(), type, JXL_TRUE) != JXL_DEC_SUCCESS)
            return;
        // Only Exif and XMP boxes are gathered; any other box gets no buffer and the library
        // passes over it.
        box_ = std::memcmp(type, "Exif", 4) == 0 ? &exifBox_ : std::memcmp(type, "xml ", 4) == 0 ? &metadata_.xmp : nullptr;
        if (!box_)
            return;
        box_->resize(kFirstBoxBuffer);
        JxlDecoderSetBoxBuffer(decoder_.get(), box_->data(), box_->size());
    }

    // A box is given more room up to the bound; beyond it, the box is left out, and the library,
    // given no more room, passes by its rest.
    void GrowBox()
    {
        if (!box_)
            RaiseUnreadable(ImageFormat::Jxl, "damaged box");
        // Bytes already written: the buffer's size less the part the decoder leaves unfilled.
        const size_t used = box_->size() - JxlDecoderReleaseBoxBuffer(decoder_.get());
        if (box_->size() >= kMetadataItemBound) {
            (box_ == &exifBox_ ? metadata_.oversized.exif : metadata_.oversized.xmp) = true;
            box_->clear();
            box_ = nullptr;
            return;
        }
        // Doubling from 65536 gives 131072, then 262144, capped at the bound; the new room starts
        // after the bytes already written.
        box_->resize(std::min(box_->size() * 2, kMetadataItemBound));
        JxlDecoderSetBoxBuffer(decoder_.get(), box_->data() + used, box_->size() - used);
    }

    void FinishBox()
    {
        if (!box_)
            return;
        // Trims the vector to the bytes actually written.
        box_->resize(box_->size() - JxlDecoderReleaseBoxBuffer(decoder_.get()));
        if (box_ == &exifBox_) {
            metadata_.exif = ExifFromBox(exifBox_);
            // The orientation is reset because the rows already come upright.
            ResetExifOrientation(metadata_.exif);
        }
        box_ = nullptr;
    }

    // The bytes the decoder reads from; the source owns them for as long as decoding goes on.
    std::vector<uint8_t> file_;
    JxlDecoderPtr decoder_ = JxlDecoderMake(nullptr);
    JxlPixelFormat format_{};
    std::vector<uint8_t> exifBox_;
    // Points at exifBox_ or metadata_.xmp while one of them is being filled, null otherwise.
    std::vector<uint8_t>* box_ = nullptr;  // the box being gathered
};

}  // namespace

std::unique_ptr<RowSource> OpenJxl(std::vector<uint8_t> file, MetadataReading reading)
{
    // Opening already reads the headers, the profile and the leading boxes, so a damaged or
    // truncated head raises here.
    return std::make_unique<JxlSource>(std::move(file), reading);
}
