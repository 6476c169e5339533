#pragma once
// --match's reference picture: read by its content as the inputs are, in the rows it stores,
// and cut to the part --match-region names.
#include "Bitmap.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct PictureRegion {
    int x = 0, y = 0, width = 0, height = 0;
};

// "X,Y,W,H" as typed: four whole numbers, the corner at least 0 and the size at least 1;
// nothing for any other text.
std::optional<PictureRegion> ParseRegion(std::string_view text);

// Raised when the region does not lie inside the picture, with the text to say.
class RegionOutside : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The picture's pixels as 24-bit rows (alpha left out), the whole picture or the region. Raises
// the readers' errors, and RegionOutside.
TBitmap ReadReference(const std::string& path, const std::optional<PictureRegion>& region);
