// The reconstruction kernels with AVX2: the integers of JpegReconstructKernels.h, sixteen values
// a vector. The inverse DCT takes two blocks at a time, one in each 128-bit lane, so that every
// step, transposes included, stays within its lane.
#include "JpegReconstructKernels.h"

#include <immintrin.h>

#include <cstring>

#define TARGET_AVX2 __attribute__((target("avx2")))
// Helpers are inlined so that their vectors stay in registers.
#define INLINE_AVX2 __attribute__((target("avx2"), always_inline)) inline

namespace {

// A 32-bit lane holding the 16-bit pair (low, high), as _mm256_madd_epi16 multiplies them.
INLINE_AVX2 __m256i Pair(int low, int high)
{
    return _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint16_t>(low) | uint32_t{static_cast<uint16_t>(high)} << 16));
}

// x 2^13 of each 16-bit value, as 32-bit lanes: the low four values of each lane, or the high.
INLINE_AVX2 __m256i Scaled13Low(__m256i v) { return _mm256_srai_epi32(_mm256_unpacklo_epi16(_mm256_setzero_si256(), v), 3); }
INLINE_AVX2 __m256i Scaled13High(__m256i v) { return _mm256_srai_epi32(_mm256_unpackhi_epi16(_mm256_setzero_si256(), v), 3); }

// One pass of the inverse DCT on eight vectors, in place: v[k] holds input k of eight
// transforms in each lane (one per 16-bit element) and ends up holding output k.
template <int Shift>
INLINE_AVX2 void Transform(__m256i v[8])
{
    const __m256i half = _mm256_set1_epi32(1 << (Shift - 1));
    const __m256i sum04 = _mm256_add_epi16(v[0], v[4]), difference04 = _mm256_sub_epi16(v[0], v[4]);
    const __m256i t0[2] = {_mm256_add_epi32(Scaled13Low(sum04), half), _mm256_add_epi32(Scaled13High(sum04), half)};
    const __m256i t1[2] = {_mm256_add_epi32(Scaled13Low(difference04), half),
                           _mm256_add_epi32(Scaled13High(difference04), half)};
    const __m256i in26[2] = {_mm256_unpacklo_epi16(v[2], v[6]), _mm256_unpackhi_epi16(v[2], v[6])};
    const __m256i z3 = _mm256_add_epi16(v[7], v[3]), z4 = _mm256_add_epi16(v[5], v[1]);
    const __m256i z34[2] = {_mm256_unpacklo_epi16(z3, z4), _mm256_unpackhi_epi16(z3, z4)};
    const __m256i in71[2] = {_mm256_unpacklo_epi16(v[7], v[1]), _mm256_unpackhi_epi16(v[7], v[1])};
    const __m256i in53[2] = {_mm256_unpacklo_epi16(v[5], v[3]), _mm256_unpackhi_epi16(v[5], v[3])};
    __m256i sums[8][2];
    for (int h = 0; h < 2; ++h) {
        const __m256i t3 = _mm256_madd_epi16(in26[h], Pair(10703, 4433));
        const __m256i t2 = _mm256_madd_epi16(in26[h], Pair(4433, -10704));
        const __m256i e0 = _mm256_add_epi32(t0[h], t3), e3 = _mm256_sub_epi32(t0[h], t3);
        const __m256i e1 = _mm256_add_epi32(t1[h], t2), e2 = _mm256_sub_epi32(t1[h], t2);
        const __m256i u3 = _mm256_madd_epi16(z34[h], Pair(-6436, 9633));
        const __m256i u4 = _mm256_madd_epi16(z34[h], Pair(9633, 6437));
        const __m256i o0 = _mm256_add_epi32(_mm256_madd_epi16(in71[h], Pair(-4927, -7373)), u3);
        const __m256i o3 = _mm256_add_epi32(_mm256_madd_epi16(in71[h], Pair(-7373, 4926)), u4);
        const __m256i o1 = _mm256_add_epi32(_mm256_madd_epi16(in53[h], Pair(-4176, -20995)), u4);
        const __m256i o2 = _mm256_add_epi32(_mm256_madd_epi16(in53[h], Pair(-20995, 4177)), u3);
        sums[0][h] = _mm256_add_epi32(e0, o3), sums[7][h] = _mm256_sub_epi32(e0, o3);
        sums[1][h] = _mm256_add_epi32(e1, o2), sums[6][h] = _mm256_sub_epi32(e1, o2);
        sums[2][h] = _mm256_add_epi32(e2, o1), sums[5][h] = _mm256_sub_epi32(e2, o1);
        sums[3][h] = _mm256_add_epi32(e3, o0), sums[4][h] = _mm256_sub_epi32(e3, o0);
    }
    for (int k = 0; k < 8; ++k)
        v[k] = _mm256_packs_epi32(_mm256_srai_epi32(sums[k][0], Shift), _mm256_srai_epi32(sums[k][1], Shift));
}

// Transposes the 8 x 8 16-bit values of each lane.
INLINE_AVX2 void Transpose(__m256i v[8])
{
    __m256i a[8], b[8];
    for (int k = 0; k < 4; ++k) {
        a[2 * k] = _mm256_unpacklo_epi16(v[2 * k], v[2 * k + 1]);
        a[2 * k + 1] = _mm256_unpackhi_epi16(v[2 * k], v[2 * k + 1]);
    }
    for (int k = 0; k < 2; ++k) {
        b[4 * k] = _mm256_unpacklo_epi32(a[4 * k], a[4 * k + 2]);
        b[4 * k + 1] = _mm256_unpackhi_epi32(a[4 * k], a[4 * k + 2]);
        b[4 * k + 2] = _mm256_unpacklo_epi32(a[4 * k + 1], a[4 * k + 3]);
        b[4 * k + 3] = _mm256_unpackhi_epi32(a[4 * k + 1], a[4 * k + 3]);
    }
    for (int k = 0; k < 4; ++k) {
        v[2 * k] = _mm256_unpacklo_epi64(b[k], b[k + 4]);
        v[2 * k + 1] = _mm256_unpackhi_epi64(b[k], b[k + 4]);
    }
}

INLINE_AVX2 __m256i LoadTwo(const int16_t* low, const int16_t* high)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

// Whether a lane's rows 1-7 hold only zero coefficients: bit 0 for the low lane, bit 1 for the high.
INLINE_AVX2 int RowsOneToSevenZero(const __m256i coefficients[8])
{
    __m256i any = coefficients[1];
    for (int k = 2; k < 8; ++k)
        any = _mm256_or_si256(any, coefficients[k]);
    const uint32_t zeroBytes = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(any, _mm256_setzero_si256())));
    return ((zeroBytes & 0xFFFF) == 0xFFFF ? 1 : 0) | ((zeroBytes >> 16) == 0xFFFF ? 2 : 0);
}

// Stores pass 2's output as samples: v[x] holds column x of each lane's block (one row per
// 16-bit element). Packing two columns to bytes saturates them to -128..127; three rounds of
// interleaving then turn columns into rows, two rows in each lane.
INLINE_AVX2 void StoreSamples(const __m256i v[8], uint8_t* outA, uint8_t* outB, ptrdiff_t stride)
{
    const __m256i flip = _mm256_set1_epi8(static_cast<char>(0x80));  // -128..127 to 0..255
    const __m256i c04 = _mm256_packs_epi16(v[0], v[4]), c15 = _mm256_packs_epi16(v[1], v[5]);
    const __m256i c26 = _mm256_packs_epi16(v[2], v[6]), c37 = _mm256_packs_epi16(v[3], v[7]);
    // Bytes of columns 0 and 1 (then 4 and 5, 2 and 3, 6 and 7) alternating, row by row.
    const __m256i c01 = _mm256_unpacklo_epi8(c04, c15), c45 = _mm256_unpackhi_epi8(c04, c15);
    const __m256i c23 = _mm256_unpacklo_epi8(c26, c37), c67 = _mm256_unpackhi_epi8(c26, c37);
    // Columns 0-3 (then 4-7) of rows 0-3 and of rows 4-7.
    const __m256i top03 = _mm256_unpacklo_epi16(c01, c23), bottom03 = _mm256_unpackhi_epi16(c01, c23);
    const __m256i top47 = _mm256_unpacklo_epi16(c45, c67), bottom47 = _mm256_unpackhi_epi16(c45, c67);
    const __m256i rows[4] = {_mm256_xor_si256(_mm256_unpacklo_epi32(top03, top47), flip),
                             _mm256_xor_si256(_mm256_unpackhi_epi32(top03, top47), flip),
                             _mm256_xor_si256(_mm256_unpacklo_epi32(bottom03, bottom47), flip),
                             _mm256_xor_si256(_mm256_unpackhi_epi32(bottom03, bottom47), flip)};
    for (int k = 0; k < 4; ++k) {
        const __m128i low = _mm256_castsi256_si128(rows[k]), high = _mm256_extracti128_si256(rows[k], 1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(outA + 2 * k * stride), low);
        _mm_storeh_pd(reinterpret_cast<double*>(outA + (2 * k + 1) * stride), _mm_castsi128_pd(low));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(outB + 2 * k * stride), high);
        _mm_storeh_pd(reinterpret_cast<double*>(outB + (2 * k + 1) * stride), _mm_castsi128_pd(high));
    }
}

// Blocks a and b (a's samples at outA, b's at outB), a in the low lane and b in the high.
INLINE_AVX2 void IdctTwo(const int16_t* a, const int16_t* b, const __m256i quant[8], uint8_t* outA, uint8_t* outB,
                         ptrdiff_t stride)
{
    __m256i coefficients[8], v[8];
    for (int k = 0; k < 8; ++k) {
        coefficients[k] = LoadTwo(a + 8 * k, b + 8 * k);
        v[k] = _mm256_mullo_epi16(coefficients[k], quant[k]);
    }
    const int shortcut = RowsOneToSevenZero(coefficients);
    const __m256i row0 = _mm256_slli_epi16(v[0], 2);
    if (shortcut != 3) {
        Transform<11>(v);
        // A lane that takes the shortcut has row 0's values in every row.
        if (shortcut == 1)
            for (int k = 0; k < 8; ++k)
                v[k] = _mm256_blend_epi32(v[k], row0, 0x0F);
        if (shortcut == 2)
            for (int k = 0; k < 8; ++k)
                v[k] = _mm256_blend_epi32(v[k], row0, 0xF0);
    } else {
        for (int k = 0; k < 8; ++k)
            v[k] = row0;
    }
    Transpose(v);
    Transform<18>(v);
    StoreSamples(v, outA, outB, stride);
}

TARGET_AVX2 void Idct(const int16_t* blocks, int count, const int16_t* quant, uint8_t* out, ptrdiff_t stride)
{
    __m256i quantRows[8];
    for (int k = 0; k < 8; ++k)
        quantRows[k] = LoadTwo(quant + 8 * k, quant + 8 * k);
    int b = 0;
    for (; b + 2 <= count; b += 2)
        IdctTwo(blocks + 64 * b, blocks + 64 * (b + 1), quantRows, out + 8 * b, out + 8 * (b + 1), stride);
    if (b < count)
        JpegIdctBlockScalar(blocks + 64 * b, quant, out + 8 * b, stride);
}

INLINE_AVX2 __m256i Widened(const uint8_t* samples)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples)));
}

// Even outputs in the low byte of each 16-bit lane, odd ones in the high: 32 samples in order.
INLINE_AVX2 void StoreInterleaved(uint8_t* out, __m256i even, __m256i odd)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_or_si256(even, _mm256_slli_epi16(odd, 8)));
}

TARGET_AVX2 void FancyH2V1(const uint8_t* in, int width, uint8_t* out)
{
    for (int i = 0; i < width; i += 16) {
        const __m256i here = Widened(in + i);
        const __m256i three = _mm256_add_epi16(here, _mm256_add_epi16(here, here));
        const __m256i even = _mm256_add_epi16(_mm256_add_epi16(three, Widened(in + i - 1)), _mm256_set1_epi16(1));
        const __m256i odd = _mm256_add_epi16(_mm256_add_epi16(three, Widened(in + i + 1)), _mm256_set1_epi16(2));
        StoreInterleaved(out + 2 * i, _mm256_srli_epi16(even, 2), _mm256_srli_epi16(odd, 2));
    }
}

// 3 near + far for 16 samples.
INLINE_AVX2 __m256i ColumnSums(const uint8_t* near, const uint8_t* far)
{
    const __m256i n = Widened(near);
    return _mm256_add_epi16(_mm256_add_epi16(n, _mm256_add_epi16(n, n)), Widened(far));
}

TARGET_AVX2 void FancyH2V2(const uint8_t* near, const uint8_t* far, int width, uint8_t* out)
{
    for (int i = 0; i < width; i += 16) {
        const __m256i here = ColumnSums(near + i, far + i);
        const __m256i three = _mm256_add_epi16(here, _mm256_add_epi16(here, here));
        const __m256i even = _mm256_add_epi16(_mm256_add_epi16(three, ColumnSums(near + i - 1, far + i - 1)),
                                              _mm256_set1_epi16(8));
        const __m256i odd = _mm256_add_epi16(_mm256_add_epi16(three, ColumnSums(near + i + 1, far + i + 1)),
                                             _mm256_set1_epi16(7));
        StoreInterleaved(out + 2 * i, _mm256_srli_epi16(even, 4), _mm256_srli_epi16(odd, 4));
    }
}

TARGET_AVX2 void FancyH1V2(const uint8_t* near, const uint8_t* far, int width, int bias, uint8_t* out)
{
    const __m256i biases = _mm256_set1_epi16(static_cast<int16_t>(bias));
    for (int i = 0; i < width; i += 16) {
        const __m256i sums = _mm256_add_epi16(ColumnSums(near + i, far + i), biases);
        const __m256i samples = _mm256_srli_epi16(sums, 2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(samples, samples), 0x08)));
    }
}

// Blue, green and red of 16 pixels, 16-bit lanes, from luma and centred chroma.
struct Colours {
    __m256i b, g, r;
};

INLINE_AVX2 Colours Convert(__m256i y, __m256i cb, __m256i cr)
{
    // (k x + 2^15) >> 16 = (mulhi(2x, k') + 1) >> 1 (+ x, 2x) where k = k' + 2^16 (2^17): the
    // floor of a floor, halved, is the floor of the half.
    const __m256i one = _mm256_set1_epi16(1);
    const __m256i cb2 = _mm256_add_epi16(cb, cb), cr2 = _mm256_add_epi16(cr, cr);
    const __m256i blue = _mm256_add_epi16(
        _mm256_srai_epi16(_mm256_add_epi16(_mm256_mulhi_epi16(cb2, _mm256_set1_epi16(116130 - 131072)), one), 1), cb2);
    const __m256i red = _mm256_add_epi16(
        _mm256_srai_epi16(_mm256_add_epi16(_mm256_mulhi_epi16(cr2, _mm256_set1_epi16(91881 - 65536)), one), 1), cr);
    // -46802 cr = (18734 - 65536) cr: the 2^16 cr part leaves the sum whole.
    const __m256i half = _mm256_set1_epi32(1 << 15);
    const __m256i low = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(cb, cr), Pair(-22554, 18734)), half), 16);
    const __m256i high = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(cb, cr), Pair(-22554, 18734)), half), 16);
    const __m256i green = _mm256_sub_epi16(_mm256_packs_epi32(low, high), cr);
    return {_mm256_add_epi16(y, blue), _mm256_add_epi16(y, green), _mm256_add_epi16(y, red)};
}

INLINE_AVX2 __m256i Merged(__m256i b, __m256i g, __m256i r, __m256i fromB, __m256i fromG, __m256i fromR)
{
    return _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(b, fromB), _mm256_shuffle_epi8(g, fromG)),
                           _mm256_shuffle_epi8(r, fromR));
}

// Three bytes a pixel from the bytes of each channel: 16 pixels in each lane.
INLINE_AVX2 void StoreBgr(uint8_t* out, __m256i b, __m256i g, __m256i r)
{
    // Output bytes 0-15, 16-31 and 32-47 of a lane's 16 pixels, each from one channel's bytes
    // (-1 leaves a zero for the others to fill).
#define LANES(...) _mm256_setr_epi8(__VA_ARGS__, __VA_ARGS__)
    const __m256i b0 = LANES(0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1, 5);
    const __m256i g0 = LANES(-1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1);
    const __m256i r0 = LANES(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1);
    const __m256i b1 = LANES(-1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10, -1);
    const __m256i g1 = LANES(5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10);
    const __m256i r1 = LANES(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1);
    const __m256i b2 = LANES(-1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1, -1);
    const __m256i g2 = LANES(-1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1);
    const __m256i r2 = LANES(10, -1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15);
#undef LANES
    const __m256i p0 = Merged(b, g, r, b0, g0, r0), p1 = Merged(b, g, r, b1, g1, r1), p2 = Merged(b, g, r, b2, g2, r2);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(p0, p1, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_permute2x128_si256(p2, p0, 0x30));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 64), _mm256_permute2x128_si256(p1, p2, 0x31));
}

// 32 pixels: 96 bytes at out.
INLINE_AVX2 void ConvertThirtyTwo(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out)
{
    // Pixels 0-7 | 16-23 in the low halves and 8-15 | 24-31 in the high, so that packing the
    // halves back to bytes puts pixels 0-15 in the low lane and 16-31 in the high.
    const __m256i zero = _mm256_setzero_si256(), centre = _mm256_set1_epi16(128);
    const __m256i ys = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y));
    const __m256i cbs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cb));
    const __m256i crs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cr));
    const Colours low = Convert(_mm256_unpacklo_epi8(ys, zero), _mm256_sub_epi16(_mm256_unpacklo_epi8(cbs, zero), centre),
                                _mm256_sub_epi16(_mm256_unpacklo_epi8(crs, zero), centre));
    const Colours high = Convert(_mm256_unpackhi_epi8(ys, zero), _mm256_sub_epi16(_mm256_unpackhi_epi8(cbs, zero), centre),
                                 _mm256_sub_epi16(_mm256_unpackhi_epi8(crs, zero), centre));
    StoreBgr(out, _mm256_packus_epi16(low.b, high.b), _mm256_packus_epi16(low.g, high.g),
             _mm256_packus_epi16(low.r, high.r));
}

TARGET_AVX2 void YccToBgr(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int width, uint8_t* out)
{
    int x = 0;
    for (; x + 32 <= width; x += 32)
        ConvertThirtyTwo(y + x, cb + x, cr + x, out + 3 * x);
    if (x < width) {
        // The last pixels through a buffer, so that nothing beyond the row is written.
        uint8_t last[96];
        ConvertThirtyTwo(y + x, cb + x, cr + x, last);
        std::memcpy(out + 3 * x, last, size_t(3) * size_t(width - x));
    }
}

}  // namespace

const JpegKernels kJpegKernelsAvx2 = {Idct, FancyH2V1, FancyH2V2, FancyH1V2, YccToBgr};
