// Fuzz target: the PNG reader, its headers, metadata and pixels, reading every metadata item
// and, as for an output that keeps none, with the profile and XMP chunks hidden from the library.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const MetadataReading reading : {MetadataReading::All, MetadataReading::OrientationOnly})
        FuzzReader([&] { return OpenPng(FuzzInputFile(data, size), reading); });
    return 0;
}
