// Fuzz target: the bitmap file reader at a true-colour and a palette screen depth (run-length
// data is held differently on each), then the writer on whatever was read.
#include "Bitmap.h"
#include "BmpReader.h"
#include "Exception.h"
#include "BmpWriter.h"

#include <cstdlib>

namespace {

// A few header bytes can claim a picture of up to 1 GiB, which the reader allocates and
// fills: valid, but it slows the search a thousandfold. Headers that fail are quick.
bool SmallEnough(std::span<const uint8_t> bytes)
{
    constexpr int64_t MaxPixels = 1 << 20;
    try {
        const BmpInfo info = ParseBmpInfo(bytes);
        return std::llabs(info.width * info.height) <= MaxPixels;
    } catch (const Exception&) {
        return true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!SmallEnough({data, size}))
        return 0;
    for (const int screenBits : {24, 8}) {
        try {
            WriteBmp(ReadBmp({data, size}, screenBits));
        } catch (const Exception&) {
        }
    }
    return 0;
}
