#pragma once
// Where the pixels of a picture shrunk by area means come from: each target pixel is the mean
// of its footprint, partly covered source pixels weighted by their covered share. The window's
// preview and the command's ring-around cells shrink with these, so they make the same pixels.
#include <algorithm>
#include <cmath>
#include <vector>

// Where each target column's footprint lies in a longer row: the whole source pixels
// [First, Last), and shares Before of pixel First - 1 and After of pixel Last.
struct ColumnFootprints {
    std::vector<int> First, Last;
    std::vector<float> Before, After;

    ColumnFootprints(int source, int target)
    {
        const double scale = double(source) / target;
        for (int o = 0; o < target; ++o) {
            const double begin = o * scale, end = std::min<double>(source, (o + 1) * scale);
            First.push_back(int(std::ceil(begin)));
            Last.push_back(std::max(First.back(), int(end)));
            Before.push_back(float(First.back() - begin));
            After.push_back(Last.back() < source ? float(end - Last.back()) : 0.0f);
        }
    }
};

// Where each source row falls in a shorter column: row i covers [i, i + 1) / scale of the
// target axis, which lies in target row Index[i] or, for its last part, in the next; Share[i]
// is the part in Index[i].
struct RowShares {
    std::vector<int> Index;
    std::vector<float> Share;

    RowShares(int source, int target)
    {
        const double scale = double(source) / target;
        for (int i = 0; i < source; ++i) {
            const double start = i / scale;
            Index.push_back(std::min(int(start), target - 1));
            Share.push_back(float(std::min(1.0, (Index.back() + 1 - start) * scale)));
        }
    }
};
