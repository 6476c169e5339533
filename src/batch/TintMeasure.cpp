#include "TintMeasure.h"

#include "ColourRule.h"

#include <algorithm>
#include <array>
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

// Calls fn with the chroma and luminance of every mid-tone inside the margin whose luminance
// `kept` accepts.
template <class Keep, class Fn>
void ForEachMidTone(const TBitmap& picture, Keep&& kept, Fn&& fn)
{
    for (int y = 0; y < picture.Height(); ++y) {
        const uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x) {
            const uint8_t b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
            const int l = Luminance(r, g, b);
            if (l >= kMidToneLow && l <= kMidToneHigh && InsideMargin(r, g, b) && kept(l))
                fn(ChromaOfColour(r, g, b), l);
        }
    }
}

// The median chroma of the mid-tones `kept` accepts; nothing when there are none.
template <class Keep>
std::optional<TintMeasure> MedianChroma(const TBitmap& picture, Keep&& kept)
{
    Histogram cbs(2 * kChromaReach), crs(2 * kChromaReach);
    TintMeasure m;
    ForEachMidTone(picture, kept, [&](Chroma c, int) {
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

// The median distance of the chroma of the mid-tones `kept` accepts from the measure's median.
template <class Keep>
double Spread(const TBitmap& picture, Keep&& kept, const TintMeasure& m)
{
    Histogram distances(2 * kChromaReach);
    ForEachMidTone(picture, kept, [&](Chroma c, int) { distances.Add(std::hypot(c.Cb - m.cb, c.Cr - m.cr)); });
    return distances.Median();
}

// The luminances at which 1/6, 1/3, 2/3 and 5/6 of the mid-tones `kept` accepts are reached: the
// middles and the bounds of the darkest and the lightest third.
template <class Keep>
std::array<int, 4> LuminanceSixths(const TBitmap& picture, Keep&& kept, int64_t count)
{
    std::vector<int64_t> levels(256);
    ForEachMidTone(picture, kept, [&](Chroma, int l) { ++levels[size_t(l)]; });
    constexpr int kSixths[] = {1, 2, 4, 5};
    std::array<int, 4> at{-1, -1, -1, -1};
    int64_t seen = 0;
    for (int l = 0; l < 256; ++l) {
        seen += levels[size_t(l)];
        for (size_t i = 0; i < at.size(); ++i)
            if (at[i] < 0 && 6 * seen >= kSixths[i] * count)
                at[i] = l;
    }
    return at;
}

// The split tone's tints at level 0 and kHighlightsLevel, on the line through the median chromas
// of the darkest and the lightest third at their middle luminances, when they lie further apart
// than kSplitApart and the chroma of the pixels measured spreads around the line, each at its
// luminance, no more than a monotone's around its tint.
template <class Keep>
void FindSplitTone(const TBitmap& picture, Keep&& kept, TintMeasure& m)
{
    const auto [darkMiddle, dark, light, lightMiddle] = LuminanceSixths(picture, kept, m.measured);
    const std::optional<TintMeasure> shadows = MedianChroma(picture, [&](int l) { return kept(l) && l <= dark; });
    const std::optional<TintMeasure> highlights = MedianChroma(picture, [&](int l) { return kept(l) && l > light; });
    if (!shadows || !highlights || lightMiddle <= darkMiddle ||
        std::hypot(shadows->cb - highlights->cb, shadows->cr - highlights->cr) <= kSplitApart)
        return;
    const auto line = [&](int l) {
        const double along = double(l - darkMiddle) / (lightMiddle - darkMiddle);
        return Chroma{shadows->cb + along * (highlights->cb - shadows->cb), shadows->cr + along * (highlights->cr - shadows->cr)};
    };
    Histogram distances(2 * kChromaReach);
    ForEachMidTone(picture, kept, [&](Chroma c, int l) { distances.Add(std::hypot(c.Cb - line(l).Cb, c.Cr - line(l).Cr)); });
    if (distances.Median() > kMonotoneSpread)
        return;
    const auto at = [&](int l) { return ClampToTintPlane({int(std::lround(line(l).Cb)), int(std::lround(line(l).Cr))}); };
    m.shadows = at(0);
    m.highlights = at(kHighlightsLevel);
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
    ForEachMidTone(picture, unclamped, [&](Chroma c, int) {
        m->within += std::abs(c.Cb - m->tint.Cb) <= 1 && std::abs(c.Cr - m->tint.Cr) <= 1;
    });
    m->spread = Spread(picture, unclamped, *m);
    FindSplitTone(picture, unclamped, *m);
    return m;
}
