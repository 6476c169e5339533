// Fuzz target: the bitmap file reader at a true-colour and a palette screen depth (run-length
// data is held differently on each), then the writer on whatever was read.
#include "Bitmap.h"
#include "Exception.h"
#include "Screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const int screenBits : {24, 8}) {
        SetScreenBitsPerPixel(screenBits);
        try {
            TBitmap bitmap;
            bitmap.LoadFromBytes({data, size});
            bitmap.SaveToBytes();
        } catch (const Exception&) {
        }
    }
    return 0;
}
