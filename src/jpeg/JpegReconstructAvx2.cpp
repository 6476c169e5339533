// The reconstruction kernels with AVX2: JpegReconstructLanes.h on 256-bit vectors, sixteen
// 16-bit values a vector, two blocks at a time in the inverse DCT.
#include "JpegReconstructKernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

// The target attribute compiles AVX2 instructions here without enabling AVX2 for the whole build,
// so this code must only be reached on a processor that has AVX2.
#define LANE_KERNEL __attribute__((target("avx2")))
// The steps are forced inline so that they compile into the AVX2 code that calls them.
#define LANE_STEP __attribute__((target("avx2"), always_inline)) inline

namespace {

using V = __m256i;

LANE_STEP V Zero() { return _mm256_setzero_si256(); }
LANE_STEP V Splat16(int value) { return _mm256_set1_epi16(static_cast<int16_t>(value)); }
LANE_STEP V Splat32(int32_t value) { return _mm256_set1_epi32(value); }
// Repeats one 16-byte load in both 128-bit halves; the unpack, shuffle and pack instructions work
// on each half separately.
LANE_STEP V Lanes(const void* bytes) { return _mm256_broadcastsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(bytes))); }
LANE_STEP V Load(const void* bytes) { return _mm256_loadu_si256(static_cast<const V*>(bytes)); }
LANE_STEP void Store(void* bytes, V v) { _mm256_storeu_si256(static_cast<V*>(bytes), v); }
// Zero-extends 16 bytes to sixteen 16-bit values.
LANE_STEP V Widened(const uint8_t* bytes) { return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes))); }
LANE_STEP void StoreNarrowed(uint8_t* bytes, V v)
{
    // packus works within each 128-bit half, leaving the 16 results in bytes 0 to 7 and 16 to 23.
    // Permuting 64-bit pieces 0 and 2 to the bottom joins them before the low half is stored.
    // Values outside 0 to 255 saturate.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes),
                     _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(v, v), 0x08)));
}

LANE_STEP V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
LANE_STEP V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
LANE_STEP V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
LANE_STEP V Sub32(V a, V b) { return _mm256_sub_epi32(a, b); }
LANE_STEP V Mullo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
LANE_STEP V MulHi16(V a, V b) { return _mm256_mulhi_epi16(a, b); }
LANE_STEP V Madd16(V a, V b) { return _mm256_madd_epi16(a, b); }
LANE_STEP V Or(V a, V b) { return _mm256_or_si256(a, b); }
LANE_STEP V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
LANE_STEP V Shuffle8(V a, V b) { return _mm256_shuffle_epi8(a, b); }
LANE_STEP V PackS32(V a, V b) { return _mm256_packs_epi32(a, b); }
LANE_STEP V PackS16(V a, V b) { return _mm256_packs_epi16(a, b); }
LANE_STEP V PackU16(V a, V b) { return _mm256_packus_epi16(a, b); }
LANE_STEP V UnpackLo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
LANE_STEP V UnpackHi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
LANE_STEP V UnpackLo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
LANE_STEP V UnpackHi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
LANE_STEP V UnpackLo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
LANE_STEP V UnpackHi32(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
LANE_STEP V UnpackLo64(V a, V b) { return _mm256_unpacklo_epi64(a, b); }
LANE_STEP V UnpackHi64(V a, V b) { return _mm256_unpackhi_epi64(a, b); }
template <int N> LANE_STEP V Srai16(V v) { return _mm256_srai_epi16(v, N); }
template <int N> LANE_STEP V Srli16(V v) { return _mm256_srli_epi16(v, N); }
template <int N> LANE_STEP V Srai32(V v) { return _mm256_srai_epi32(v, N); }
template <int N> LANE_STEP V Slli16(V v) { return _mm256_slli_epi16(v, N); }

LANE_STEP V LoadRows(const int16_t* const blocks[], int row)
{
    // loadu2 takes the high half first, so block 0's row lands in the low 128 bits and block 1's
    // in the high ones: one block a lane.
    return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(blocks[1] + 8 * row),
                               reinterpret_cast<const __m128i*>(blocks[0] + 8 * row));
}

LANE_STEP unsigned ZeroLanes(V v)
{
    // Bit 0 of the result is set when lane 0 (block 0) is all zero, and bit 1 when lane 1 is. A
    // zero low half beside a nonzero high half gives 1.
    const uint32_t zeroBytes = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, Zero())));
    return ((zeroBytes & 0xFFFF) == 0xFFFF ? 1u : 0u) | ((zeroBytes >> 16) == 0xFFFF ? 2u : 0u);
}

LANE_STEP V BlendLanes(V a, V b, unsigned lanes)
{
    // Each lane bit becomes a 128-bit mask of all ones or all zeros, two 64-bit elements a lane,
    // and blendv takes b wherever the mask is set. With lanes = 2, the low half comes from a and
    // the high half from b.
    const V mask = _mm256_setr_epi64x(-int64_t(lanes & 1), -int64_t(lanes & 1), -int64_t(lanes >> 1 & 1),
                                      -int64_t(lanes >> 1 & 1));
    return _mm256_blendv_epi8(a, b, mask);
}

LANE_STEP void StoreRows(V rows, uint8_t* const out[], int first, ptrdiff_t stride)
{
    // Each lane holds two 8-byte output rows of its block: the low 8 bytes go to row `first` and
    // the high 8 to row first + 1.
    const __m128i lanes[2] = {_mm256_castsi256_si128(rows), _mm256_extracti128_si256(rows, 1)};
    for (int l = 0; l < 2; ++l) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out[l] + first * stride), lanes[l]);
        _mm_storeh_pd(reinterpret_cast<double*>(out[l] + (first + 1) * stride), _mm_castsi128_pd(lanes[l]));
    }
}

LANE_STEP void StoreBgr(uint8_t* out, V p0, V p1, V p2)
{
    // Rejoins the 128-bit halves so the 96 bytes run in pixel order: p0 low, p1 low, p2 low, then
    // p0 high, p1 high, p2 high.
    Store(out, _mm256_permute2x128_si256(p0, p1, 0x20));
    Store(out + 32, _mm256_permute2x128_si256(p2, p0, 0x30));
    Store(out + 64, _mm256_permute2x128_si256(p1, p2, 0x31));
}

#include "JpegReconstructLanes.h"

}  // namespace

// The initialiser is positional and follows JpegKernels' field order. The two upsamplers differ in
// signature, so swapping them would not compile.
const JpegKernels kJpegKernelsAvx2 = {Idct, FancyH2V1, FancyH2V2, FancyH1V2, YccToBgr};
