#include "TintMeasure.h"

#include "ColourRule.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Medians are read from histograms of this many bins a step: a picture of any size is measured
// in a fixed amount of memory, to a precision far finer than the half step that rounding needs.
constexpr int kBinsPerStep = 64;
// The chroma the rule's inverse gives for any colour lies within this of zero.
constexpr int kChromaReach = 256;

class Histogram {
public:
    explicit Histogram(int steps) : bins_(size_t(steps) * kBinsPerStep) {}
    // `value` counted from the histogram's low end, in steps.
    void Add(double value)
    {
        bins_[std::clamp(size_t(std::max(0.0, value * kBinsPerStep)), size_t{0}, bins_.size() - 1)]++;
    }
    // The middle of the bin where half the values are reached, in steps from the low end.
    double Median() const
    {
        int64_t total = 0;
        for (int64_t count : bins_)
            total += count;
        int64_t seen = 0;
        size_t bin = 0;
        while (bin + 1 < bins_.size() && 2 * (seen + bins_[bin]) < total + 1)
            seen += bins_[bin++];
        return (double(bin) + 0.5) / kBinsPerStep;
    }

private:
    std::vector<int64_t> bins_;
};

bool InsideMargin(uint8_t r, uint8_t g, uint8_t b)
{
    return std::min({r, g, b}) >= kClampMargin && std::max({r, g, b}) <= 255 - kClampMargin;
}

// Calls fn with the chroma of every mid-tone inside the margin whose luminance `kept` accepts.
template <class Keep, class Fn>
void ForEachMidTone(const TBitmap& picture, Keep&& kept, Fn&& fn)
{
    for (int y = 0; y < picture.Height(); ++y) {
        const uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x) {
            const uint8_t b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
            const int l = Luminance(r, g, b);
            if (l >= kMidToneLow && l <= kMidToneHigh && InsideMargin(r, g, b) && kept(l))
                fn(ChromaOfColour(r, g, b));
        }
    }
}

// The median chroma of the mid-tones `kept` accepts; nothing when there are none.
template <class Keep>
std::optional<TintMeasure> MedianChroma(const TBitmap& picture, Keep&& kept)
{
    Histogram cbs(2 * kChromaReach), crs(2 * kChromaReach);
    TintMeasure m;
    ForEachMidTone(picture, kept, [&](Chroma c) {
        cbs.Add(c.Cb + kChromaReach);
        crs.Add(c.Cr + kChromaReach);
        ++m.measured;
    });
    if (m.measured == 0)
        return std::nullopt;
    m.cb = cbs.Median() - kChromaReach;
    m.cr = crs.Median() - kChromaReach;
    m.tint = ClampToTintPlane({int(std::lround(m.cb)), int(std::lround(m.cr))});
    return m;
}

}  // namespace

std::optional<TintMeasure> MeasureTint(const TBitmap& picture)
{
    const std::optional<TintMeasure> first = MedianChroma(picture, [](int) { return true; });
    if (!first)
        return std::nullopt;
    const TintTable table = BuildTintTable(first->tint.Cb, first->tint.Cr);
    const auto unclamped = [&](int l) { return InsideMargin(table[l] & 0xFF, table[l] >> 8 & 0xFF, table[l] >> 16 & 0xFF); };
    int levels = 0;
    for (int l = kMidToneLow; l <= kMidToneHigh; ++l)
        levels += unclamped(l);
    std::optional<TintMeasure> m = levels < kLeastLevels ? std::nullopt : MedianChroma(picture, unclamped);
    if (!m)
        return std::nullopt;
    Histogram distances(2 * kChromaReach);
    ForEachMidTone(picture, unclamped, [&](Chroma c) {
        distances.Add(std::hypot(c.Cb - m->cb, c.Cr - m->cr));
        m->within += std::abs(c.Cb - m->tint.Cb) <= 1 && std::abs(c.Cr - m->tint.Cr) <= 1;
    });
    m->spread = distances.Median();
    return m;
}
