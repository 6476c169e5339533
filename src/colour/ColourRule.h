#pragma once
// The one colour rule of the program and the luminance of a pixel.
//
// A packed colour holds red in bits 0-7, green in bits 8-15 and blue in bits 16-23; the top
// byte is zero. Results are compared to the bit, so the rule is evaluated in the 80-bit x87
// extended format it is defined in (on x86 compilers, `long double`), and the luminance uses
// an exact integer form of its double-valued weights.
#include <array>
#include <cstdint>

// Packed colours indexed by luminance: entry i is the tint's colour at Y = i.
using TintTable = std::array<uint32_t, 256>;

// R = (Cr * 1.402) + Y, G = (Y - Cb * 0.3441) - Cr * 0.7139, B = ((Cb * 1.7718) + Y) - Cr * 0.0012,
// each truncated toward zero and clamped to 0..255. Any input gives a valid colour.
uint32_t YCbCrToColor(int32_t Y, int32_t Cb, int32_t Cr);
// The same rule with fractional chroma, in the same extended steps: for whole Cb and Cr it gives
// what the integer form gives.
uint32_t YCbCrToColor(int32_t Y, long double Cb, long double Cr);

// The double values of the luminance weights 0.299, 0.587 and 0.114, scaled by 2^56: each is
// exactly an integer. They add up to 2^56 - 3, so a grey (c, c, c) has luminance c - 1.
inline constexpr uint64_t kLuminanceWeightR = 21545220617340452;
inline constexpr uint64_t kLuminanceWeightG = 42297807700263696;
inline constexpr uint64_t kLuminanceWeightB = 8214565720323785;
inline constexpr int kLuminanceShift = 56;

// Truncated R * 0.299 + G * 0.587 + B * 0.114 with the double weights, computed exactly;
// 0..254. The largest sum, 255 * (2^56 - 3), fits in 64 bits.
constexpr int Luminance(uint8_t R, uint8_t G, uint8_t B)
{
    return static_cast<int>((R * kLuminanceWeightR + G * kLuminanceWeightG + B * kLuminanceWeightB)
                            >> kLuminanceShift);
}

// The chroma (Cb, Cr) that the rule turns into a colour, solved from its three channels as
// though none were truncated or clamped. Truncation moves it by less than half a step on each
// axis, so for a colour with no channel at 0 or 255 the rounded chroma is the tint that gave it.
struct Chroma {
    double Cb = 0;
    double Cr = 0;
};
Chroma ChromaOfColour(uint8_t R, uint8_t G, uint8_t B);

// Entry i = YCbCrToColor(i, Cb, Cr) for i from 0 to 255.
TintTable BuildTintTable(int32_t Cb, int32_t Cr);

// How a tint is shown (window background, sample swatches): the rule at Y = 192.
uint32_t TintColour(int32_t Cb, int32_t Cr);
