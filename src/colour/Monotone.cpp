#include "Monotone.h"

#include <immintrin.h>

namespace {

using RowFunction = void (*)(const uint8_t*, uint8_t*, int, const TintTable&);

void MonotoneRowScalar(const uint8_t* src, uint8_t* dst, int width, const TintTable& table)
{
    for (int x = 0; x < width; ++x, src += 3, dst += 3) {
        const uint32_t colour = table[Luminance(src[2], src[1], src[0])];
        dst[0] = static_cast<uint8_t>(colour >> 16);
        dst[1] = static_cast<uint8_t>(colour >> 8);
        dst[2] = static_cast<uint8_t>(colour);
    }
}

// The exact luminance needs 64-bit sums, but vector multiply-adds give 32-bit ones. Each
// 56-bit weight is cut into four 14-bit pieces; a piece times a channel sum of three stays
// below 2^24, and carrying each partial sum's high bits into the next one,
// floor((P0 + 2^14 P1 + 2^28 P2 + 2^42 P3) / 2^56) = (P3 + (P2 + (P1 + (P0 >> 14) >> 14) >> 14)) >> 14,
// gives the exact luminance with no lane ever exceeding 32 bits.
constexpr int kPieceBits = 14;
constexpr int kPieces = 4;
static_assert(kPieceBits * kPieces == kLuminanceShift);

constexpr int32_t Piece(uint64_t weight, int k)
{
    return static_cast<int32_t>((weight >> (kPieceBits * k)) & ((1u << kPieceBits) - 1));
}

// Eight pixels: two 128-bit lanes of four pixels (12 of their 16 bytes) each.
__attribute__((target("avx2"))) __m256i LoadEightPixels(const uint8_t* src)
{
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 12));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Packed colours (red low) back to 24 bytes blue, green, red, stored without touching byte 24.
__attribute__((target("avx2"))) void StoreEightPixels(uint8_t* dst, __m256i colours)
{
    const __m256i toBgr = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
                                           2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i joinLanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(colours, toBgr), joinLanes);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm256_castsi256_si128(bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 16), _mm256_extracti128_si256(bytes, 1));
}

__attribute__((target("avx2"))) void MonotoneRowAvx2(const uint8_t* src, uint8_t* dst, int width,
                                                      const TintTable& table)
{
    // Per 32-bit lane: blue and green as two 16-bit values, and red with a zero beside it.
    const __m256i toBlueGreen = _mm256_setr_epi8(0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1,
                                                 0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1);
    const __m256i toRed = _mm256_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1,
                                           2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1);
    __m256i blueGreenWeights[kPieces];
    __m256i redWeights[kPieces];
    for (int k = 0; k < kPieces; ++k) {
        blueGreenWeights[k] =
            _mm256_set1_epi32(Piece(kLuminanceWeightB, k) | Piece(kLuminanceWeightG, k) << 16);
        redWeights[k] = _mm256_set1_epi32(Piece(kLuminanceWeightR, k));
    }
    const int* entries = reinterpret_cast<const int*>(table.data());

    // Each step reads 28 bytes and writes 24, so it needs ten pixels left in the row.
    int x = 0;
    for (; x + 10 <= width; x += 8) {
        const __m256i pixels = LoadEightPixels(src + 3 * x);
        const __m256i blueGreen = _mm256_shuffle_epi8(pixels, toBlueGreen);
        const __m256i red = _mm256_shuffle_epi8(pixels, toRed);
        __m256i carried = _mm256_setzero_si256();
        for (int k = 0; k < kPieces; ++k) {
            const __m256i partial = _mm256_add_epi32(_mm256_madd_epi16(blueGreen, blueGreenWeights[k]),
                                                     _mm256_madd_epi16(red, redWeights[k]));
            carried = _mm256_srli_epi32(_mm256_add_epi32(partial, carried), kPieceBits);
        }
        StoreEightPixels(dst + 3 * x, _mm256_i32gather_epi32(entries, carried, 4));
    }
    MonotoneRowScalar(src + 3 * x, dst + 3 * x, width - x, table);
}

RowFunction Function(MonotoneKernel kernel)
{
    return kernel == MonotoneKernel::Avx2 ? MonotoneRowAvx2 : MonotoneRowScalar;
}

RowFunction Fastest()
{
    return MonotoneKernelAvailable(MonotoneKernel::Avx2) ? MonotoneRowAvx2 : MonotoneRowScalar;
}

}  // namespace

bool MonotoneKernelAvailable(MonotoneKernel kernel)
{
    return kernel == MonotoneKernel::Scalar || __builtin_cpu_supports("avx2");
}

void MonotoneRowWith(MonotoneKernel kernel, const uint8_t* src, uint8_t* dst, int width,
                     const TintTable& table)
{
    Function(kernel)(src, dst, width, table);
}

void MonotoneRow(const uint8_t* src, uint8_t* dst, int width, const TintTable& table)
{
    static const RowFunction fastest = Fastest();
    fastest(src, dst, width, table);
}

void MonotoneRows(const uint8_t* const* srcRows, uint8_t* const* dstRows, int height, int width,
                  const TintTable& table)
{
    for (int y = 0; y < height; ++y)
        MonotoneRow(srcRows[y], dstRows[y], width, table);
}
