#pragma once
// A picture shrunk so that each pixel is the mean of its footprint, partly covered pixels
// weighted by their covered share: the arithmetic of the window's preview. Rows may come in
// any order and from several threads at once: each source row's sums over the footprints are
// kept apart and added up in order at the end, as one pass over the rows adds them.
#include "AreaFootprints.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class AreaMean {
public:
    // From sourceWidth x sourceHeight down to width x height, neither larger than the source's.
    AreaMean(int sourceWidth, int sourceHeight, int width, int height);

    // Takes source row y (blue, green, red a pixel); each row once, rows in any order, distinct
    // rows from any threads at once.
    void Take(int y, const uint8_t* row);

    // Adds the rows' sums up into the means, once every row is taken.
    void Finish();

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The shrunk rows, blue, green, red, 3 x Width() bytes each, once finished.
    const uint8_t* Row(int y) const { return &means_[size_t(y) * 3 * width_]; }

private:
    void Store(int y, const std::vector<float>& sums);

    int sourceWidth_, sourceHeight_, width_, height_;
    ColumnFootprints across_;
    RowShares down_;
    std::vector<float> rowSums_;  // per source row, its three sums over each footprint
    std::vector<uint8_t> means_;
};
