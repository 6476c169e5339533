// Fuzz target: the JPEG XL reader, its headers, metadata and pixels.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzReader([&] { return OpenJxl({data, data + size}, MetadataReading::All); });
    return 0;
}
