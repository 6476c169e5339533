/*
 * Shrinks a blue, green, red picture by area averaging in two stages. Take sums one source row
 * across each column footprint into that row's own slot of rowSums_, so rows can arrive in any
 * order. Finish then walks the source rows in order and splits each row's sums by its share
 * between the target row it falls in and the next one. Store scales each completed target row to
 * bytes. Finish must follow every Take, and Row is read only after Finish.
 */
#include "AreaMean.h"


AreaMean::AreaMean(int sourceWidth, int sourceHeight, int width, int height)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), width_(width), height_(height),
      across_(sourceWidth, width), down_(sourceHeight, height), rowSums_(size_t(sourceHeight) * width * 3),
      means_(size_t(width) * 3 * height)
{
}

void AreaMean::Take(int y, const uint8_t* pixels)
{
    const auto channel = [&](int x, int c) { return float(pixels[3 * x + 2 - c]); };  // c: red, green, blue
    float* at = &rowSums_[size_t(y) * width_ * 3];
    for (int o = 0; o < width_; ++o, at += 3) {
        uint32_t sum[3] = {};
        // Whole pixels from First up to Last are summed in integers; the partly covered pixels at
        // either end are added below, weighted by Before and After.
        for (int x = across_.First[o]; x < across_.Last[o]; ++x)
            for (int c = 0; c < 3; ++c)
                sum[c] += pixels[3 * x + 2 - c];
        for (int c = 0; c < 3; ++c)
            at[c] = float(sum[c]);
        if (across_.Before[o] > 0)
            for (int c = 0; c < 3; ++c)
                at[c] += across_.Before[o] * channel(across_.First[o] - 1, c);
        if (across_.After[o] > 0)
            for (int c = 0; c < 3; ++c)
                at[c] += across_.After[o] * channel(across_.Last[o], c);
    }
}

void AreaMean::Finish()
{
    // Per column: the current target row's three sums, then the next one's.
    std::vector<float> sums(size_t(width_) * 6);
    for (int y = 0; y < sourceHeight_; ++y) {
        const float share = down_.Share[size_t(y)];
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
                // The remainder goes into the next target row's slots (offsets 3 to 5), so each
                // source row's sums are counted once in total.
                at[c + 3] += value[c] - part;
            }
        }
        const int target = down_.Index[size_t(y)];
        // A target row is complete when the next source row maps to another target or the source
        // ends. It is stored, then the carried sums move down and the next slots are cleared.
        if (y + 1 == sourceHeight_ || down_.Index[size_t(y) + 1] != target) {
            Store(target, sums);
            for (int o = 0; o < width_; ++o) {
                float* at = &sums[size_t(o) * 6];
                std::copy(at + 3, at + 6, at);
                std::fill(at + 3, at + 6, 0.0f);
            }
        }
    }
    // Releases the per-source-row sums once every target row has been stored.
    rowSums_ = {};
}

void AreaMean::Store(int y, const std::vector<float>& sums)
{
    // Each sum covers about (sourceWidth / width) x (sourceHeight / height) source pixels, so
    // multiplying by the inverse ratio of areas gives the mean; 400x300 to 100x75 gives a norm of
    // 1/16.
    const float norm = float(double(width_) * height_ / (double(sourceWidth_) * sourceHeight_));
    uint8_t* out = &means_[size_t(y) * 3 * width_];
    for (int o = 0; o < width_; ++o)
        for (int c = 0; c < 3; ++c)
            out[3 * o + 2 - c] = uint8_t(std::clamp(int(sums[size_t(o) * 6 + c] * norm + 0.5f), 0, 255));
}
