#include "TiffExif.h"

#include "Exception.h"
#include "FailureTexts.h"

#include <exiv2/exiv2.hpp>

namespace {

// The library's warnings would go to standard error beside the command's own lines.
void Quiet() { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); }

}  // namespace

std::vector<uint8_t> ReadTiffExif(const std::string& path)
{
    Quiet();
    try {
        const Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
        image->readMetadata();
        if (image->exifData().empty())
            return {};
        // The encoding leaves out the tags of a picture's storage.
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, image->exifData());
        return blob;
    } catch (const Exiv2::AnyError&) {
        return {};
    }
}

void WriteTiffWithExif(const OutputPath& path, std::vector<uint8_t> tiff, std::span<const uint8_t> exif,
                       FlushPolicy flush)
{
    Quiet();
    Exiv2::Image::AutoPtr image;
    try {
        image = Exiv2::ImageFactory::open(tiff.data(), long(tiff.size()));
        tiff = {};
        image->readMetadata();
        image->writeXmpFromPacket(true);  // the XMP packet stays as libtiff wrote it
        Exiv2::ExifData added;
        Exiv2::ExifParser::decode(added, exif.data(), uint32_t(exif.size()));
        Exiv2::ExifData& own = image->exifData();
        for (const Exiv2::Exifdatum& datum : added)
            if (own.findKey(Exiv2::ExifKey(datum.key())) == own.end())
                own.add(datum);
        image->writeMetadata();
    } catch (const Exiv2::AnyError& e) {
        throw EWriteError(std::string(kTiffExifNotAdded) + ": " + e.what());
    }
    Exiv2::BasicIo& io = image->io();
    WriteFileWhole(path, std::span(io.mmap(), io.size()), flush);
}
