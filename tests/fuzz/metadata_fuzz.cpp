// Fuzz target: the JPEG marker segments' metadata and the EXIF orientation, read and reset, and
// the EXIF rewritten for each output format.
#include "Exif.h"
#include "JpegMarkers.h"
#include "OutputMetadata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadJpegMetadata({data, size});
    std::vector<uint8_t> exif(data, data + size);
    ExifOrientation(exif);
    ResetExifOrientation(exif);
    ExifFromBox(exif);
    PictureMetadata metadata;
    metadata.exif = std::move(exif);
    for (ImageFormat format : {ImageFormat::Jpeg, ImageFormat::Png, ImageFormat::Tiff, ImageFormat::Webp})
        MetadataForOutput(format, metadata, {7, 5, false, {}});
    return 0;
}
