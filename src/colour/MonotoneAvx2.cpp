// The monotone row rewrite eight pixels at a time with AVX2: exact luminance in 32-bit lanes
// (see MonotoneKernels.h), then the tint table.
#include "MonotoneKernels.h"

#include <immintrin.h>

#include <cstring>

#define TARGET_AVX2 __attribute__((target("avx2")))

namespace {

// Eight pixels: two 128-bit lanes of four pixels (12 of their 16 bytes) each.
TARGET_AVX2 __m256i LoadEightPixels(const uint8_t* src)
{
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 12));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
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
    // The luminances of eight pixels come from vector arithmetic; the table is then read with
    // eight plain loads, which on many processors beat a vector gather by far. The table is
    // first turned into the bytes blue, green, red, 0 of each colour (red low in a packed one);
    // each pixel is stored as those four bytes, whose last one the next pixel overwrites, and
    // the eighth pixel as three, so nothing beyond the eight pixels is touched before it is read.
    uint32_t bgrZero[256];
    for (size_t i = 0; i < table.size(); ++i)
        bgrZero[i] = __builtin_bswap32(table[i]) >> 8;
    alignas(32) uint32_t luminances[8];
    // Each step reads 28 bytes, so it needs ten pixels left in the row.
    int x = 0;
    for (; x + 10 <= width; x += 8) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(luminances), Luminances(LoadEightPixels(src + 3 * x)));
        uint8_t* out = dst + 3 * x;
        for (int i = 0; i < 7; ++i)
            std::memcpy(out + 3 * i, &bgrZero[luminances[i]], 4);
        std::memcpy(out + 21, &bgrZero[luminances[7]], 3);
    }
    MonotoneRowScalar(src + 3 * x, dst + 3 * x, width - x, table);
}
