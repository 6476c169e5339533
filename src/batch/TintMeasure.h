#pragma once
// The tint of a picture that is a monotone only roughly (a lossy file, a scanned print),
// measured from the chroma of its pixels.
#include "Bitmap.h"
#include "Tints.h"

#include <cstdint>
#include <optional>

// Pixels measured: a luminance in this range, and no channel within kClampMargin of 0 or 255
// in the pixel nor in the colour a first measure's tint gives at its luminance. Where a tint
// clamps, a lossy file blends the clamped colours into their neighbours; the margin keeps them
// out.
inline constexpr int kMidToneLow = 24;
inline constexpr int kMidToneHigh = 231;
inline constexpr int kClampMargin = 12;
// The fewest luminance levels a tint must leave inside the margin to be measured: a narrower
// band is all blended with clamped colours in a lossy file.
inline constexpr int kLeastLevels = 32;

// The most a monotone's chroma spreads, in steps of the plane: beyond it a picture is no
// monotone of one tint. A scan with noise spreads two or three steps; a colour photo, tens.
inline constexpr double kMonotoneSpread = 6.0;

// How far apart the chromas of the darkest and the lightest third of a picture must lie for it to
// be a split tone, its chroma moving with the luminance; a scan's paper cast moves them a step
// or two.
inline constexpr double kSplitApart = 4.0;
// The level a split tone's highlights tint is read at: the split tone of --shadows and
// --highlights at balance 0 moves its chroma in a line from the shadows' at level 0 to the
// highlights' at 255. The balance, which bends that line, cannot be told from a picture.
inline constexpr int kHighlightsLevel = 255;

struct TintMeasure {
    double cb = 0, cr = 0;  // the median chroma of the measured pixels, each axis on its own
    Tint tint;              // that median rounded, within the plane
    double spread = 0;      // the median distance of the measured pixels' chroma from it
    int64_t measured = 0;   // the pixels measured
    int64_t within = 0;     // of them, those within one step of the tint on both axes
    // A split tone: when the median chromas of the darkest and the lightest third of the pixels
    // measured lie more than kSplitApart apart and the pixels' chroma spreads no more than a
    // monotone's around the line through them, the tints at level 0 and kHighlightsLevel on it.
    std::optional<Tint> shadows, highlights;
};

// The measure of the picture's mid-tones, each pixel's chroma the colour rule's inverse
// (ChromaOfColour), a first measure taken over every mid-tone inside the margin and the one
// returned over those of a luminance the first's tint leaves inside it; nothing when there are
// none, or fewer than kLeastLevels such luminances (a tint so strong that it clamps a channel at
// nearly every luminance cannot be told). The bitmap must have 24 bits per pixel.
std::optional<TintMeasure> MeasureTint(const TBitmap& picture);
