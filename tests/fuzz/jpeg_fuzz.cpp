// Fuzz target: the JPEG header reader and the decoder, to 24 bits and through the two-pass
// quantizer of a palette screen.
#include "Exception.h"
#include "JpegImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Large pictures only slow the search down: decoding cost grows with the size the
    // header claims, not with the input's length.
    constexpr int64_t MaxPixels = 1 << 20;
    for (const int screenBits : {24, 8}) {
        try {
            TJPEGImage jpeg;
            jpeg.LoadFromBytes({data, size}, screenBits);
            if (int64_t{jpeg.Width()} * jpeg.Height() <= MaxPixels)
                jpeg.AsBitmap();
        } catch (const Exception&) {
        }
    }
    return 0;
}
