#pragma once
// A tint that follows the luminance: one chroma in the shadows, another in the highlights, and
// optionally none at the two ends of the luminance range.
//
// The chroma of level i (0..255) is
//   C(i) = (Cs * (D - n) + Ch * n) * F(i) / (D * E)
// for Cb and Cr alike, with Cs and Ch the shadows' and highlights' values, n / D the weight of
// the highlights at i and F(i) / E the fade of the neutral ends, all whole numbers, so the
// numerator and the denominator are exact and the quotient is rounded once to the 64-bit
// significand of the colour rule's extended format; the level's colour is then
// YCbCrToColor(i, C_b(i), C_r(i)).
//
// The weight: the two tints meet (weight 1/2) at level m = M / 200, M = 25500 + 253 * balance,
// which runs from 1 (balance -100) over 127.5 (0) to 254 (100). Below it the weight rises in a
// line from 0 at level 0, above it in another to 1 at level 255:
//   200 i <= M:  n / D = 100 i / M
//   200 i >  M:  n / D = (51000 + 200 i - 2 M) / (2 (51000 - M))
//
// The fade over N levels at each end (N = 0: none): white, (255, 255, 255), has luminance 254,
// so the light end runs down to 254, and level 255, which no 8-bit pixel reaches, is neutral too:
//   F(i) / E = min(1, i / N, max(0, 254 - i) / N)
// so levels 0, 254 and 255 are the greys (0, 0, 0), (254, 254, 254) and (255, 255, 255).
#include "ColourRule.h"
#include "Tints.h"

struct ToneCurve {
    Tint shadows;
    Tint highlights;
    int balance = 0;      // kBalanceMin..kBalanceMax
    int neutralEnds = 0;  // N, 0..kNeutralEndsMax
    bool operator==(const ToneCurve&) const = default;
};

inline constexpr int kBalanceMin = -100;
inline constexpr int kBalanceMax = 100;
inline constexpr int kNeutralEndsMax = 127;
// The fade's width when --neutral-ends is given without one.
inline constexpr int kNeutralEndsDefault = 32;

// One tint everywhere: the curve whose table is BuildTintTable(tint.Cb, tint.Cr).
constexpr ToneCurve OneTint(Tint tint)
{
    return {tint, tint};
}

// Entry i = the colour of level i as above; built once, like BuildTintTable, so a curve tones a
// picture at the cost of one tint.
TintTable BuildToneTable(const ToneCurve& curve);
