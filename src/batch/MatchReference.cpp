/*
 * ParseRegion reads --match-region's text, and ReadReference opens the picture, checks the region
 * against its size and copies the region's pixels out of each band the reader delivers into a
 * 24-bit bitmap.
 */
#include "MatchReference.h"

#include "Format.h"
#include "PictureFiles.h"
#include "Translation.h"

#include <charconv>
#include <cstring>
#include <vector>

std::optional<PictureRegion> ParseRegion(std::string_view text)
{
    int values[4];
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        // A comma must come before each number after the first, so "1,2,3" or "1;2;3;4" fails.
        if (i > 0 && (at == end || *at++ != ','))
            return std::nullopt;
        // from_chars accepts a leading minus but no plus or spaces; negative values are refused
        // below.
        const auto [next, error] = std::from_chars(at, end, values[i]);
        if (error != std::errc() || next == at)
            return std::nullopt;
        at = next;
    }
    const PictureRegion region{values[0], values[1], values[2], values[3]};
    // Trailing text fails too: "0,0,10,10x".
    if (at != end || region.x < 0 || region.y < 0 || region.width < 1 || region.height < 1)
        return std::nullopt;
    return region;
}

TBitmap ReadReference(const std::string& path, const std::optional<PictureRegion>& region)
{
    const std::unique_ptr<RowSource> source = OpenPicture(path);
    const PictureShape& shape = source->Shape();
    const PictureRegion part = region.value_or(PictureRegion{0, 0, shape.width, shape.height});
    // The sums are taken in 64 bits so that a huge x plus width cannot overflow int and slip past
    // the check.
    if (int64_t(part.x) + part.width > shape.width || int64_t(part.y) + part.height > shape.height)
        throw RegionOutside(Format(Tr("the region %d,%d,%d,%d does not lie inside the picture of %dx%d pixels"),
                                   {std::to_string(part.x), std::to_string(part.y), std::to_string(part.width),
                                    std::to_string(part.height), std::to_string(shape.width),
                                    std::to_string(shape.height)}));
    TBitmap picture(part.width, part.height, 24);
    source->Read(
        [&](const RowBand& band) {
            // The band's rows are intersected with the region's: for a band of rows 16 to 31 and a
            // region from row 20 of height 8, rows 20 to 27 become the picture's rows 0 to 7, each
            // 3 * x bytes in.
            for (int y = std::max(band.from, part.y); y < std::min(band.to, part.y + part.height); ++y)
                std::memcpy(picture.ScanLine(y - part.y), band.colour[y - band.from] + 3 * size_t(part.x),
                            3 * size_t(part.width));
            return true;
        },
        ReadMode{});
    return picture;
}
