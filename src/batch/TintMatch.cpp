#include "TintMatch.h"

#include "ColourRule.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

namespace {

// The luminance never exceeds 254, so a toned picture only holds table entries 0..254.
constexpr int kUsedEntries = 255;

uint32_t PackedAt(const uint8_t* pixel) { return uint32_t(pixel[2]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[0]) << 16; }

bool Unclamped(uint8_t channel) { return channel != 0 && channel != 255; }

template <class Fn>
void ForEachPixel(const TBitmap& picture, Fn&& fn)
{
    for (int y = 0; y < picture.Height(); ++y) {
        const uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x)
            fn(row + 3 * x);
    }
}

template <class Fn>
void ForEachTint(Fn&& fn)
{
    for (int cb = kCbMin; cb <= kCbMax; ++cb)
        for (int cr = kCrMin; cr <= kCrMax; ++cr)
            fn(Tint{cb, cr}, BuildTintTable(cb, cr));
}

// The picture's distinct colours; empty when there are more than a table holds.
std::vector<uint32_t> DistinctColours(const TBitmap& picture)
{
    std::vector<bool> seen(size_t{1} << 24);
    std::vector<uint32_t> colours;
    bool tooMany = false;
    ForEachPixel(picture, [&](const uint8_t* p) {
        const uint32_t colour = PackedAt(p);
        if (tooMany || seen[colour])
            return;
        seen[colour] = true;
        colours.push_back(colour);
        tooMany = colours.size() > kUsedEntries;
    });
    return tooMany ? std::vector<uint32_t>() : colours;
}

// Whether a channel computed in double (within far less than 0.5 of the rule's exact value) can
// truncate and clamp to the channel c: a cheap test that passes every true match.
bool CanGive(double value, uint8_t c)
{
    if (c == 0)
        return value < 1.5;
    if (c == 255)
        return value > 253.5;
    return value > c - 0.5 && value < c + 1.5;
}

// The tints of the plane whose table holds the colour: the rule's channels narrowed down in
// double arithmetic (red depends on Y and Cr alone), each survivor checked with the rule itself.
std::vector<Tint> TintsGiving(uint32_t colour)
{
    const uint8_t red = colour & 0xFF, green = colour >> 8 & 0xFF, blue = colour >> 16 & 0xFF;
    std::vector<Tint> tints;
    for (int cr = kCrMin; cr <= kCrMax; ++cr)
        for (int cb = kCbMin; cb <= kCbMax; ++cb)
            for (int y = 0; y < kUsedEntries; ++y) {
                if (!CanGive(cr * 1.402 + y, red))
                    continue;
                if (CanGive((y - cb * 0.3441) - cr * 0.7139, green) && CanGive((cb * 1.7718 + y) - cr * 0.0012, blue)
                    && YCbCrToColor(y, cb, cr) == colour) {
                    tints.push_back({cb, cr});
                    break;
                }
            }
    return tints;
}

// The tints whose table holds every one of the colours.
std::vector<Tint> TintsHolding(const std::vector<uint32_t>& colours)
{
    std::vector<Tint> fitting = TintsGiving(colours.front());
    std::erase_if(fitting, [&](Tint tint) {
        const TintTable table = BuildTintTable(tint.Cb, tint.Cr);
        const auto used = std::span(table).first(kUsedEntries);
        return !std::ranges::all_of(colours, [&](uint32_t c) { return std::ranges::find(used, c) != used.end(); });
    });
    return fitting;
}

// Per luminance, the count, channel sums and squared sums of the unclamped pixels: the
// squared distance of those pixels to a tint's monotone of them is, per luminance L with
// table colour c, n |c|^2 - 2 c . S + Q.
struct LuminanceSums {
    int64_t count = 0;
    std::array<int64_t, 3> sum{};  // red, green, blue
};

std::optional<Tint> NearestTint(const TBitmap& picture)
{
    std::array<LuminanceSums, 256> sums{};
    bool any = false;
    ForEachPixel(picture, [&](const uint8_t* p) {
        if (!Unclamped(p[0]) || !Unclamped(p[1]) || !Unclamped(p[2]))
            return;
        LuminanceSums& s = sums[size_t(Luminance(p[2], p[1], p[0]))];
        ++s.count;
        s.sum[0] += p[2];
        s.sum[1] += p[1];
        s.sum[2] += p[0];
        any = true;
    });
    if (!any)
        return std::nullopt;
    Tint best;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    ForEachTint([&](Tint tint, const TintTable& table) {
        int64_t distance = 0;  // less the squared sums, the same for every tint
        for (size_t l = 0; l < sums.size(); ++l) {
            if (sums[l].count == 0)
                continue;
            const std::array<int64_t, 3> c = {table[l] & 0xFF, table[l] >> 8 & 0xFF, table[l] >> 16 & 0xFF};
            for (int k = 0; k < 3; ++k)
                distance += sums[l].count * c[k] * c[k] - 2 * c[k] * sums[l].sum[k];
        }
        if (distance < bestDistance) {
            bestDistance = distance;
            best = tint;
        }
    });
    return best;
}

}  // namespace

TintEstimate EstimateTint(const TBitmap& picture)
{
    TintEstimate estimate;
    if (const std::vector<uint32_t> colours = DistinctColours(picture); !colours.empty()) {
        std::vector<Tint> fitting = TintsHolding(colours);
        if (fitting.size() == 1) {
            estimate.kind = TintEstimate::Kind::Exact;
            estimate.tint = fitting.front();
            return estimate;
        }
        if (fitting.size() > 1) {
            estimate.kind = TintEstimate::Kind::Ambiguous;
            estimate.candidates = std::move(fitting);
            return estimate;
        }
    }
    if (const std::optional<Tint> nearest = NearestTint(picture)) {
        estimate.kind = TintEstimate::Kind::Nearest;
        estimate.tint = *nearest;
    }
    return estimate;
}

int64_t PixelsOfTint(const TBitmap& picture, Tint tint)
{
    const TintTable table = BuildTintTable(tint.Cb, tint.Cr);
    std::vector<bool> inTable(size_t{1} << 24);
    for (uint32_t colour : std::span(table).first(kUsedEntries))
        inTable[colour] = true;
    int64_t count = 0;
    ForEachPixel(picture, [&](const uint8_t* p) { count += inTable[PackedAt(p)]; });
    return count;
}
