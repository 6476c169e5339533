#pragma once
// The variants of the monotone row rewrite behind MonotoneRow; internal to this library.
// Each has MonotoneRow's contract and writes identical bytes.
#include "ColourRule.h"

#include <cstdint>

void MonotoneRowScalar(const uint8_t* src, uint8_t* dst, int width, const TintTable& table);
// Needs AVX2.
void MonotoneRowAvx2(const uint8_t* src, uint8_t* dst, int width, const TintTable& table);
// Needs AVX-512 F, BW and VBMI (and AVX2 for the end of a row).
void MonotoneRowAvx512(const uint8_t* src, uint8_t* dst, int width, const TintTable& table);

// The exact luminance needs 64-bit sums, but vector multiply-adds give 32-bit ones. Each
// 56-bit weight is cut into four 14-bit pieces; a piece times a channel, summed over the three
// channels, stays below 2^24, and carrying each partial sum's high bits into the next one,
// floor((P0 + 2^14 P1 + 2^28 P2 + 2^42 P3) / 2^56) = (P3 + (P2 + (P1 + (P0 >> 14) >> 14) >> 14)) >> 14,
// gives the exact luminance with no lane ever exceeding 32 bits.
inline constexpr int kPieceBits = 14;
inline constexpr int kPieces = 4;
static_assert(kPieceBits * kPieces == kLuminanceShift);

// Piece k of a weight, as the 32-bit lane a 16-bit multiply-add takes: the blue piece beside
// the green one, and the red piece beside a zero.
constexpr int32_t Piece(uint64_t weight, int k)
{
    return static_cast<int32_t>((weight >> (kPieceBits * k)) & ((1u << kPieceBits) - 1));
}
constexpr int32_t BlueGreenPiece(int k)
{
    return Piece(kLuminanceWeightB, k) | Piece(kLuminanceWeightG, k) << 16;
}
constexpr int32_t RedPiece(int k)
{
    return Piece(kLuminanceWeightR, k);
}

// The same luminance with half the multiply-adds. The weights add up to 2^56 - 3, so
//   R wR + G wG + B wB = 2^56 G + (B - G) wB + (R - G) wR - 3G,
// and the luminance is G + floor(((B - G) wB + (R - G) wR - 3G) / 2^56): one multiply-add a
// piece on the pair of differences. A difference lies in -255..255, so a piece's pair sum stays
// within +-2^23; the carries are floors (arithmetic shifts), and -3G joins piece 0.
static_assert(kLuminanceWeightR + kLuminanceWeightG + kLuminanceWeightB == (uint64_t{1} << kLuminanceShift) - 3);

// Piece k of the blue weight beside piece k of the red one, for the pair (B - G, R - G).
constexpr int32_t DifferencePiece(int k)
{
    return Piece(kLuminanceWeightB, k) | Piece(kLuminanceWeightR, k) << 16;
}
