// The reconstruction kernels with AVX-512 (F and BW): JpegReconstructLanes.h on 512-bit vectors,
// thirty-two 16-bit values a vector, four blocks at a time in the inverse DCT.
#include "JpegReconstructKernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

// GCC 12 takes the deliberately undefined inputs inside its own AVX-512 intrinsics
// (_mm512_undefined_epi32) for uninitialised values.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

// Compiles AVX-512 F and BW instructions here without enabling them for the whole build, so this
// code must only be reached on a processor that has both.
#define LANE_KERNEL __attribute__((target("avx512f,avx512bw")))
#define LANE_STEP __attribute__((target("avx512f,avx512bw"), always_inline)) inline

namespace {

using V = __m512i;

LANE_STEP V Zero() { return _mm512_setzero_si512(); }
LANE_STEP V Splat16(int value) { return _mm512_set1_epi16(static_cast<int16_t>(value)); }
LANE_STEP V Splat32(int32_t value) { return _mm512_set1_epi32(value); }
// Broadcasts one 16-byte load to all four 128-bit lanes.
LANE_STEP V Lanes(const void* bytes) { return _mm512_broadcast_i32x4(_mm_loadu_si128(static_cast<const __m128i*>(bytes))); }
LANE_STEP V Load(const void* bytes) { return _mm512_loadu_si512(bytes); }
LANE_STEP void Store(void* bytes, V v) { _mm512_storeu_si512(bytes, v); }
LANE_STEP V Widened(const uint8_t* bytes) { return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes))); }
// Keeps the low byte of each of the 32 values and writes 32 bytes.
LANE_STEP void StoreNarrowed(uint8_t* bytes, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes), _mm512_cvtepi16_epi8(v)); }

LANE_STEP V Add16(V a, V b) { return _mm512_add_epi16(a, b); }
LANE_STEP V Sub16(V a, V b) { return _mm512_sub_epi16(a, b); }
LANE_STEP V Add32(V a, V b) { return _mm512_add_epi32(a, b); }
LANE_STEP V Sub32(V a, V b) { return _mm512_sub_epi32(a, b); }
LANE_STEP V Mullo16(V a, V b) { return _mm512_mullo_epi16(a, b); }
LANE_STEP V MulHi16(V a, V b) { return _mm512_mulhi_epi16(a, b); }
LANE_STEP V Madd16(V a, V b) { return _mm512_madd_epi16(a, b); }
LANE_STEP V Or(V a, V b) { return _mm512_or_si512(a, b); }
LANE_STEP V Xor(V a, V b) { return _mm512_xor_si512(a, b); }
LANE_STEP V Shuffle8(V a, V b) { return _mm512_shuffle_epi8(a, b); }
// As with AVX2, the packs, unpacks and byte shuffle work within each 128-bit lane on its own.
LANE_STEP V PackS32(V a, V b) { return _mm512_packs_epi32(a, b); }
LANE_STEP V PackS16(V a, V b) { return _mm512_packs_epi16(a, b); }
LANE_STEP V PackU16(V a, V b) { return _mm512_packus_epi16(a, b); }
LANE_STEP V UnpackLo8(V a, V b) { return _mm512_unpacklo_epi8(a, b); }
LANE_STEP V UnpackHi8(V a, V b) { return _mm512_unpackhi_epi8(a, b); }
LANE_STEP V UnpackLo16(V a, V b) { return _mm512_unpacklo_epi16(a, b); }
LANE_STEP V UnpackHi16(V a, V b) { return _mm512_unpackhi_epi16(a, b); }
LANE_STEP V UnpackLo32(V a, V b) { return _mm512_unpacklo_epi32(a, b); }
LANE_STEP V UnpackHi32(V a, V b) { return _mm512_unpackhi_epi32(a, b); }
LANE_STEP V UnpackLo64(V a, V b) { return _mm512_unpacklo_epi64(a, b); }
LANE_STEP V UnpackHi64(V a, V b) { return _mm512_unpackhi_epi64(a, b); }
template <int N> LANE_STEP V Srai16(V v) { return _mm512_srai_epi16(v, N); }
template <int N> LANE_STEP V Srli16(V v) { return _mm512_srli_epi16(v, N); }
template <int N> LANE_STEP V Srai32(V v) { return _mm512_srai_epi32(v, N); }
template <int N> LANE_STEP V Slli16(V v) { return _mm512_slli_epi16(v, N); }

// Loads row `row` of a block: 8 coefficients, 16 bytes.
LANE_STEP __m128i Row(const int16_t* block, int row) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * row)); }

LANE_STEP V LoadRows(const int16_t* const blocks[], int row)
{
    // Block l's row goes into 128-bit lane l, so four blocks go through the transform side by
    // side.
    const V low = _mm512_castsi128_si512(Row(blocks[0], row));
    return _mm512_inserti32x4(_mm512_inserti32x4(_mm512_inserti32x4(low, Row(blocks[1], row), 1), Row(blocks[2], row), 2),
                              Row(blocks[3], row), 3);
}

LANE_STEP unsigned ZeroLanes(V v)
{
    // The mask has one bit for each nonzero 64-bit element, and lane l is all zero when bits 2l
    // and 2l + 1 are both clear. A mask of 0b00110000 leaves lanes 0, 1 and 3 zero and gives
    // 0b1011.
    const unsigned nonZeroQuads = _mm512_test_epi64_mask(v, v);
    unsigned lanes = 0;
    for (int l = 0; l < 4; ++l)
        lanes |= (nonZeroQuads >> (2 * l) & 3) == 0 ? 1u << l : 0u;
    return lanes;
}

LANE_STEP V BlendLanes(V a, V b, unsigned lanes)
{
    // Widens each lane bit to four 32-bit mask bits. Lanes 0b0101 give 0x0F0F, which takes b's
    // lanes 0 and 2 and a's lanes 1 and 3.
    unsigned dwords = 0;
    for (int l = 0; l < 4; ++l)
        dwords |= (lanes >> l & 1) ? 0xFu << (4 * l) : 0u;
    return _mm512_mask_blend_epi32(static_cast<__mmask16>(dwords), a, b);
}

LANE_STEP void StoreRows(V rows, uint8_t* const out[], int first, ptrdiff_t stride)
{
    // Lane l holds block l's two output rows: its low 8 bytes go to row `first` and its high 8 to
    // row first + 1.
    const __m128i lanes[4] = {_mm512_castsi512_si128(rows), _mm512_extracti32x4_epi32(rows, 1),
                              _mm512_extracti32x4_epi32(rows, 2), _mm512_extracti32x4_epi32(rows, 3)};
    for (int l = 0; l < 4; ++l) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out[l] + first * stride), lanes[l]);
        _mm_storeh_pd(reinterpret_cast<double*>(out[l] + (first + 1) * stride), _mm_castsi128_pd(lanes[l]));
    }
}

// Lane k of the output is the part of pixels 16k.. that each merged vector holds in turn:
// p0's lane 0, p1's lane 0, p2's lane 0, p0's lane 1 and so on, 64 bytes a store.
LANE_STEP void StoreBgr(uint8_t* out, V p0, V p1, V p2)
{
    // Indices 0 to 7 pick a's 64-bit pieces and 8 to 15 pick b's. The zeros are placeholders for
    // the lane that the insert then fills. This store is p0 lane 0, p1 lane 0, p2 lane 0, p0 lane
    // 1.
    Store(out, _mm512_inserti32x4(_mm512_permutex2var_epi64(p0, _mm512_setr_epi64(0, 1, 8, 9, 0, 0, 2, 3), p1),
                                  _mm512_castsi512_si128(p2), 2));
    // This store is p1 lane 1, p2 lane 1, then p0 lane 2 inserted into lane 2, then p1 lane 2.
    Store(out + 64, _mm512_inserti32x4(_mm512_permutex2var_epi64(p1, _mm512_setr_epi64(2, 3, 10, 11, 0, 0, 4, 5), p2),
                                       _mm512_extracti32x4_epi32(p0, 2), 2));
    // This store is p2 lane 2, then p0 lane 3 inserted into lane 1, then p1 lane 3 (indices 14 and
    // 15 of b) and p2 lane 3, which ends the 192 bytes of 64 pixels.
    Store(out + 128, _mm512_inserti32x4(_mm512_permutex2var_epi64(p2, _mm512_setr_epi64(4, 5, 0, 0, 14, 15, 6, 7), p1),
                                        _mm512_extracti32x4_epi32(p0, 3), 1));
}

#include "JpegReconstructLanes.h"

}  // namespace

// The order follows JpegKernels' fields, as in the AVX2 table; each name is the kernel built here
// on 512-bit vectors.
const JpegKernels kJpegKernelsAvx512 = {Idct, FancyH2V1, FancyH2V2, FancyH1V2, YccToBgr};
