#include "OutputMetadata.h"

#include "ColourProfile.h"
#include "FailureTexts.h"
#include "JpegMarkers.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>

namespace {

// The directories that describe the picture itself: the first and those beneath it (EXIF, GPS,
// interoperability, the maker's). The second (the thumbnail) and any further ones describe
// other pictures.
bool DescribesThePicture(const std::string& group)
{
    return group == "Image" || group == "Photo" || group == "GPSInfo" || group == "Iop" || Exiv2::ExifTags::isMakerGroup(group);
}

// The tags that describe a compressed file, which a TIFF file does not hold (its own directory
// gives its size): the components and bits a pixel, the pixel size and the interoperability.
bool DescribesCompressedFile(const std::string& group, uint16_t tag)
{
    constexpr uint16_t kComponents = 0x9101, kCompressedBits = 0x9102, kPixelX = 0xA002, kPixelY = 0xA003;
    return group == "Iop" ||
           (group == "Photo" && (tag == kComponents || tag == kCompressedBits || tag == kPixelX || tag == kPixelY));
}

// The tags that point at directories: the library writes those the kept tags need.
bool PointsAtDirectory(uint16_t tag)
{
    constexpr uint16_t kSubImages = 0x014A, kExif = 0x8769, kGps = 0x8825, kInteroperability = 0xA005;
    return tag == kSubImages || tag == kExif || tag == kGps || tag == kInteroperability;
}

bool Kept(const Exiv2::Exifdatum& datum, ImageFormat format)
{
    const std::string group = datum.groupName();
    return DescribesThePicture(group) && !PointsAtDirectory(datum.tag()) &&
           !(format == ImageFormat::Tiff && DescribesCompressedFile(group, datum.tag()));
}

struct RewrittenExif {
    std::vector<uint8_t> bytes;
    const char* leftOut = nullptr;
};

// The data in their TIFF form, whole; for a JPEG file, where they exceed its one segment, with
// the largest tags left out by the library's rules, and a warning.
RewrittenExif Encoded(const Exiv2::ExifData& data, Exiv2::ByteOrder order, bool oneSegment)
{
    Exiv2::MemIo io;
    Exiv2::TiffParser::encode(io, nullptr, 0, order, data, Exiv2::IptcData(), Exiv2::XmpData());
    std::vector<uint8_t> whole(io.mmap(), io.mmap() + io.size());
    if (!oneSegment || kJpegExifSignature.size() + whole.size() <= kJpegMostSegmentBytes)
        return {std::move(whole), nullptr};
    Exiv2::Blob fitted;
    Exiv2::ExifParser::encode(fitted, order, data);
    return {std::move(fitted), kExifTagsTooLarge};
}

RewrittenExif ExifForPicture(std::span<const uint8_t> exif, const PictureShape& shape, ImageFormat format)
{
    // The library's warnings would go to standard error beside the command's own lines.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    try {
        Exiv2::ExifData data;
        const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(data, exif.data(), uint32_t(exif.size()));
        if (order == Exiv2::invalidByteOrder || data.empty())
            return {{}, kExifDamaged};
        for (auto datum = data.begin(); datum != data.end();)
            datum = Kept(*datum, format) ? std::next(datum) : data.erase(datum);
        if (data.empty())
            return {};
        // The pixel size goes where the data have an EXIF directory, whose other required tags
        // a file that has none would lack.
        const bool hasExifDirectory = std::any_of(data.begin(), data.end(), [](const Exiv2::Exifdatum& datum) {
            return datum.groupName() == "Photo";
        });
        if (hasExifDirectory && format != ImageFormat::Tiff) {
            data["Exif.Photo.PixelXDimension"] = uint32_t(shape.width);
            data["Exif.Photo.PixelYDimension"] = uint32_t(shape.height);
        }
        return Encoded(data, order, format == ImageFormat::Jpeg);
    } catch (const Exiv2::AnyError&) {
        return {{}, kExifDamaged};
    }
}

}  // namespace

KeptMetadata MetadataForOutput(ImageFormat format, PictureMetadata metadata, const PictureShape& shape)
{
    if (format == ImageFormat::Bmp)
        return {};
    KeptMetadata kept;
    // A grey picture's profile does not describe the RGB monotone written from it.
    if (!DescribesRgb(metadata.icc))
        metadata.icc.clear();
    if (format == ImageFormat::Jpeg && metadata.icc.size() > kJpegMostIccBytes) {
        metadata.icc.clear();
        kept.leftOut.push_back(kIccTooLargeForJpeg);
    }
    if (!metadata.exif.empty()) {
        RewrittenExif exif = ExifForPicture(metadata.exif, shape, format);
        metadata.exif = std::move(exif.bytes);
        if (exif.leftOut)
            kept.leftOut.push_back(exif.leftOut);
    }
    kept.metadata = std::move(metadata);
    return kept;
}
