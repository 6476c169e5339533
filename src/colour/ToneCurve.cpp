#include "ToneCurve.h"

#include <algorithm>
#include <cstdint>

namespace {

// A weight or a fade as a fraction of whole numbers.
struct Fraction {
    int64_t numerator;
    int64_t denominator;
};

// Two hundred times the level the two tints meet at.
constexpr int64_t kMeetingScale = 200;
constexpr int64_t kLastLevel = 255;

Fraction HighlightWeight(int level, int balance)
{
    const int64_t meeting = 25500 + 253 * int64_t{balance};  // 200 m
    const int64_t scaled = kMeetingScale * level;
    if (scaled <= meeting)
        return {100 * int64_t{level}, meeting};
    const int64_t top = kMeetingScale * kLastLevel;
    return {top + scaled - 2 * meeting, 2 * (top - meeting)};
}

// The white of 8-bit RGB has this luminance; the light end fades down to it.
constexpr int kWhiteLuminance = 254;

Fraction Fade(int level, int ends)
{
    if (ends == 0)
        return {1, 1};
    const int64_t edge = std::min<int64_t>({level, std::max(0, kWhiteLuminance - level), ends});
    return {edge, ends};
}

long double ChromaAt(int shadows, int highlights, Fraction weight, Fraction fade)
{
    const int64_t numerator =
        (shadows * (weight.denominator - weight.numerator) + highlights * weight.numerator) * fade.numerator;
    return static_cast<long double>(numerator) / static_cast<long double>(weight.denominator * fade.denominator);
}

}  // namespace

TintTable BuildToneTable(const ToneCurve& curve)
{
    TintTable table{};
    for (int i = 0; i < 256; ++i) {
        const Fraction weight = HighlightWeight(i, curve.balance);
        const Fraction fade = Fade(i, curve.neutralEnds);
        table[i] = YCbCrToColor(i, ChromaAt(curve.shadows.Cb, curve.highlights.Cb, weight, fade),
                                ChromaAt(curve.shadows.Cr, curve.highlights.Cr, weight, fade));
    }
    return table;
}
