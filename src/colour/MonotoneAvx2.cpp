// The monotone row rewrite eight pixels at a time with AVX2: exact luminance in 32-bit lanes
// (see MonotoneKernels.h) and a gather from the tint table.
#include "MonotoneKernels.h"

#include <immintrin.h>

#define TARGET_AVX2 __attribute__((target("avx2")))

namespace {

// Eight pixels: two 128-bit lanes of four pixels (12 of their 16 bytes) each.
TARGET_AVX2 __m256i LoadEightPixels(const uint8_t* src)
{
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 12));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Packed colours (red low) back to 24 bytes blue, green, red; nothing after them is written.
TARGET_AVX2 void StoreEightPixels(uint8_t* dst, __m256i colours)
{
    const __m256i toBgr = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
                                           2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i joinLanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(colours, toBgr), joinLanes);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm256_castsi256_si128(bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 16), _mm256_extracti128_si256(bytes, 1));
}

TARGET_AVX2 __m256i Luminances(__m256i pixels)
{
    // Per 32-bit lane: blue and green as two 16-bit values, and red with a zero beside it.
    const __m256i toBlueGreen = _mm256_setr_epi8(0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1,
                                                 0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1);
    const __m256i toRed = _mm256_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1,
                                           2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1);
    const __m256i blueGreen = _mm256_shuffle_epi8(pixels, toBlueGreen);
    const __m256i red = _mm256_shuffle_epi8(pixels, toRed);
    __m256i carried = _mm256_setzero_si256();
    for (int k = 0; k < kPieces; ++k) {
        const __m256i partial = _mm256_add_epi32(_mm256_madd_epi16(blueGreen, _mm256_set1_epi32(BlueGreenPiece(k))),
                                                 _mm256_madd_epi16(red, _mm256_set1_epi32(RedPiece(k))));
        carried = _mm256_srli_epi32(_mm256_add_epi32(partial, carried), kPieceBits);
    }
    return carried;
}

}  // namespace

TARGET_AVX2 void MonotoneRowAvx2(const uint8_t* src, uint8_t* dst, int width, const TintTable& table)
{
    const int* entries = reinterpret_cast<const int*>(table.data());
    // Each step reads 28 bytes and writes 24, so it needs ten pixels left in the row.
    int x = 0;
    for (; x + 10 <= width; x += 8) {
        const __m256i luminances = Luminances(LoadEightPixels(src + 3 * x));
        StoreEightPixels(dst + 3 * x, _mm256_i32gather_epi32(entries, luminances, 4));
    }
    MonotoneRowScalar(src + 3 * x, dst + 3 * x, width - x, table);
}
