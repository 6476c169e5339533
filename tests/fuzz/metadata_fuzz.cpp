// Fuzz target: the JPEG marker segments' metadata and the EXIF orientation, read and reset.
#include "Exif.h"
#include "JpegMarkers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadJpegMetadata({data, size});
    std::vector<uint8_t> exif(data, data + size);
    ExifOrientation(exif);
    ResetExifOrientation(exif);
    ExifFromBox(exif);
    return 0;
}
