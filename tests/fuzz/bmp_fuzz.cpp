// Fuzz target: the bitmap file reader at a true-colour and a palette screen depth (run-length
// data is held differently on each), then the writer on whatever was read; and the reader of a
// file not held in memory, given only the first bytes, against the reader of the whole: the
// same file and warning, or the same failure.
#include "Bitmap.h"
#include "BmpReader.h"
#include "Exception.h"
#include "BmpWriter.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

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

// What a read gives: the written file and the warning, or the failure's message.
std::pair<std::vector<uint8_t>, std::string> Outcome(const std::function<TBitmap(std::string*)>& read)
{
    try {
        std::string warning;
        std::vector<uint8_t> file = WriteBmp(read(&warning));
        return {std::move(file), warning};
    } catch (const Exception& e) {
        return {{}, e.Message()};
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    if (!SmallEnough(bytes))
        return 0;
    for (const int screenBits : {24, 8}) {
        const auto whole = Outcome([&](std::string* warning) { return ReadBmp(bytes, screenBits, warning); });
        const auto byParts = Outcome([&](std::string* warning) {
            return ReadBmp(bytes.first(std::min<size_t>(size, 64)), size, BmpBytesIn(bytes), screenBits, warning);
        });
        if (whole != byParts)
            std::abort();
    }
    return 0;
}
