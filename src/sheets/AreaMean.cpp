#include "AreaMean.h"

#include <algorithm>
#include <cmath>

AreaMean::AreaMean(int sourceWidth, int sourceHeight, int width, int height)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), width_(width), height_(height),
      rowSums_(size_t(sourceHeight) * width * 3), means_(size_t(width) * 3 * height)
{
    const double across = double(sourceWidth) / width;
    for (int o = 0; o < width; ++o) {
        const double begin = o * across, end = std::min<double>(sourceWidth, (o + 1) * across);
        first_.push_back(int(std::ceil(begin)));
        last_.push_back(std::max(first_.back(), int(end)));
        before_.push_back(float(first_.back() - begin));
        after_.push_back(last_.back() < sourceWidth ? float(end - last_.back()) : 0.0f);
    }
    const double down = double(sourceHeight) / height;
    for (int i = 0; i < sourceHeight; ++i) {
        const double start = i / down;
        index_.push_back(std::min(int(start), height - 1));
        share_.push_back(float(std::min(1.0, (index_.back() + 1 - start) * down)));
    }
}

void AreaMean::Take(int y, const uint8_t* pixels)
{
    const auto channel = [&](int x, int c) { return float(pixels[3 * x + 2 - c]); };  // c: red, green, blue
    float* at = &rowSums_[size_t(y) * width_ * 3];
    for (int o = 0; o < width_; ++o, at += 3) {
        uint32_t sum[3] = {};
        for (int x = first_[o]; x < last_[o]; ++x)
            for (int c = 0; c < 3; ++c)
                sum[c] += pixels[3 * x + 2 - c];
        for (int c = 0; c < 3; ++c)
            at[c] = float(sum[c]);
        if (before_[o] > 0)
            for (int c = 0; c < 3; ++c)
                at[c] += before_[o] * channel(first_[o] - 1, c);
        if (after_[o] > 0)
            for (int c = 0; c < 3; ++c)
                at[c] += after_[o] * channel(last_[o], c);
    }
}

void AreaMean::Finish()
{
    // Per column: the current target row's three sums, then the next one's.
    std::vector<float> sums(size_t(width_) * 6);
    for (int y = 0; y < sourceHeight_; ++y) {
        const float share = share_[size_t(y)];
        const float* value = &rowSums_[size_t(y) * width_ * 3];
        for (int o = 0; o < width_; ++o, value += 3) {
            float* at = &sums[size_t(o) * 6];
            for (int c = 0; c < 3; ++c) {
                if (share == 1.0f) {
                    at[c] += value[c];  // a whole share leaves nothing for the next row
                    continue;
                }
                const float part = value[c] * share;
                at[c] += part;
                at[c + 3] += value[c] - part;
            }
        }
        const int target = index_[size_t(y)];
        if (y + 1 == sourceHeight_ || index_[size_t(y) + 1] != target) {
            Store(target, sums);
            for (int o = 0; o < width_; ++o) {
                float* at = &sums[size_t(o) * 6];
                std::copy(at + 3, at + 6, at);
                std::fill(at + 3, at + 6, 0.0f);
            }
        }
    }
    rowSums_ = {};
}

void AreaMean::Store(int y, const std::vector<float>& sums)
{
    const float norm = float(double(width_) * height_ / (double(sourceWidth_) * sourceHeight_));
    uint8_t* out = &means_[size_t(y) * 3 * width_];
    for (int o = 0; o < width_; ++o)
        for (int c = 0; c < 3; ++c)
            out[3 * o + 2 - c] = uint8_t(std::clamp(int(sums[size_t(o) * 6 + c] * norm + 0.5f), 0, 255));
}
