// The monotone row rewrite with AVX2. The luminances of eight pixels at a time come from
// vector arithmetic, exact in 32-bit lanes (see MonotoneKernels.h). A tint's table is, in each
// channel, the luminance plus a constant clamped to 0..255; such a table is applied with
// saturating byte additions, sixteen pixels a step. Any other table is read entry by entry.
#include "MonotoneKernels.h"

#include <immintrin.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

#define TARGET_AVX2 __attribute__((target("avx2")))

namespace {

// Four pixels from each of two places, one group per 128-bit lane (12 of its 16 bytes).
TARGET_AVX2 __m256i LoadFourAndFour(const uint8_t* low, const uint8_t* high)
{
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(high));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1);
}

// The luminances of the four pixels in each 128-bit lane, in 32-bit lanes, from the
// differences to green.
TARGET_AVX2 __m256i Luminances(__m256i pixels)
{
    // Per 32-bit lane: blue and red as two 16-bit values, and green twice.
    const __m256i toBlueRed = _mm256_setr_epi8(0, -1, 2, -1, 3, -1, 5, -1, 6, -1, 8, -1, 9, -1, 11, -1,
                                               0, -1, 2, -1, 3, -1, 5, -1, 6, -1, 8, -1, 9, -1, 11, -1);
    const __m256i toGreens = _mm256_setr_epi8(1, -1, 1, -1, 4, -1, 4, -1, 7, -1, 7, -1, 10, -1, 10, -1,
                                              1, -1, 1, -1, 4, -1, 4, -1, 7, -1, 7, -1, 10, -1, 10, -1);
    const __m256i greens = _mm256_shuffle_epi8(pixels, toGreens);
    const __m256i differences = _mm256_sub_epi16(_mm256_shuffle_epi8(pixels, toBlueRed), greens);
    const __m256i green = _mm256_srli_epi32(greens, 16);
    __m256i carried = _mm256_sub_epi32(green, _mm256_slli_epi32(green, 2));  // -3G
    for (int k = 0; k < kPieces; ++k) {
        const __m256i piece = _mm256_madd_epi16(differences, _mm256_set1_epi32(DifferencePiece(k)));
        carried = _mm256_srai_epi32(_mm256_add_epi32(piece, carried), kPieceBits);
    }
    return _mm256_add_epi32(green, carried);
}

// A tint's table as saturating byte additions: each byte is raised by its channel's shift where
// that is positive and lowered by it where negative, the saturation doing the clamping. The 48
// bytes of a step are blue, green, red repeated, so its first 32 and last 16 take two patterns.
struct ChannelShifts {
    __m256i raise, lower;
    __m128i raiseEnd, lowerEnd;
};

TARGET_AVX2 __m256i Shifted(__m256i bytes, __m256i raise, __m256i lower)
{
    return _mm256_subs_epu8(_mm256_adds_epu8(bytes, raise), lower);
}

// The shift of each channel (blue, green, red) if the table holds luminance plus shift,
// clamped, in every entry.
TARGET_AVX2 std::optional<std::array<int, 3>> ShiftsOf(const TintTable& table)
{
    std::array<int, 3> shifts{};
    uint32_t raise = 0, lower = 0;  // per entry, in its byte order red, green, blue, 0
    for (int c = 0; c < 3; ++c) {
        const int bit = 16 - 8 * c;
        const int first = (table[0] >> bit) & 255, last = (table[255] >> bit) & 255;
        shifts[c] = first > 0 ? first : last - 255;
        (shifts[c] > 0 ? raise : lower) |= static_cast<uint32_t>(std::abs(shifts[c])) << bit;
    }
    // Entries i .. i + 7 computed as the kernel computes a pixel of luminance i, and compared.
    __m256i luminance = _mm256_setr_epi32(0, 0x010101, 0x020202, 0x030303, 0x040404, 0x050505, 0x060606, 0x070707);
    __m256i differ = _mm256_setzero_si256();
    for (size_t i = 0; i < table.size(); i += 8) {
        const __m256i entries = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&table[i]));
        const __m256i expected = Shifted(luminance, _mm256_set1_epi32(static_cast<int>(raise)),
                                         _mm256_set1_epi32(static_cast<int>(lower)));
        differ = _mm256_or_si256(differ, _mm256_xor_si256(entries, expected));
        luminance = _mm256_add_epi32(luminance, _mm256_set1_epi32(0x080808));
    }
    if (!_mm256_testz_si256(differ, differ))
        return std::nullopt;
    return shifts;
}

TARGET_AVX2 ChannelShifts StepShifts(const std::array<int, 3>& shifts)
{
    alignas(32) uint8_t raise[48], lower[48];
    for (int i = 0; i < 48; ++i) {
        const int shift = shifts[i % 3];
        raise[i] = static_cast<uint8_t>(shift > 0 ? shift : 0);
        lower[i] = static_cast<uint8_t>(shift < 0 ? -shift : 0);
    }
    return {_mm256_load_si256(reinterpret_cast<const __m256i*>(raise)),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(lower)),
            _mm_load_si128(reinterpret_cast<const __m128i*>(raise + 32)),
            _mm_load_si128(reinterpret_cast<const __m128i*>(lower + 32))};
}

// Sixteen pixels a step, each step's 48 bytes read before they are written. Its loads reach
// 4 bytes beyond them, so a step needs eighteen pixels left in the row. Returns the pixels done.
TARGET_AVX2 int ShiftRow(const uint8_t* src, uint8_t* dst, int width, const ChannelShifts& shifts)
{
    // Luminance bytes 0-15 in each lane, spread to three bytes a pixel: output bytes 0-31 from
    // the two lanes, bytes 32-47 from the low lane.
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5,
                                            5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m256i spreadEnd = _mm256_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15,
                                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    int x = 0;
    for (; x + 18 <= width; x += 16) {
        const uint8_t* in = src + 3 * x;
        // Pixels 0-3 and 8-11, then 4-7 and 12-15, so that packing puts all sixteen in order.
        const __m256i first = Luminances(LoadFourAndFour(in, in + 24));
        const __m256i second = Luminances(LoadFourAndFour(in + 12, in + 36));
        const __m256i words = _mm256_packus_epi32(first, second);  // pixels 0-7 | 8-15
        const __m256i bytes = _mm256_packus_epi16(words, words);   // 0-7, 0-7 | 8-15, 8-15
        const __m256i luminances = _mm256_permute4x64_epi64(bytes, 0x88);  // 0-15 | 0-15
        const __m256i head = Shifted(_mm256_shuffle_epi8(luminances, spread), shifts.raise, shifts.lower);
        const __m128i end = _mm256_castsi256_si128(_mm256_shuffle_epi8(luminances, spreadEnd));
        uint8_t* out = dst + 3 * x;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), head);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32),
                         _mm_subs_epu8(_mm_adds_epu8(end, shifts.raiseEnd), shifts.lowerEnd));
    }
    return x;
}

// Eight pixels a step, looked up in the table with plain loads, which on many processors beat
// a vector gather by far. The table is first turned into the bytes blue, green, red, 0 of each
// colour (red low in a packed one); each pixel is stored as those four bytes, whose last one
// the next pixel overwrites, and the eighth pixel as three, so nothing beyond the eight pixels
// is touched before it is read. A step reads 28 bytes, so it needs ten pixels left in the row.
// Returns the pixels done.
TARGET_AVX2 int LookUpRow(const uint8_t* src, uint8_t* dst, int width, const TintTable& table)
{
    uint32_t bgrZero[256];
    for (size_t i = 0; i < table.size(); ++i)
        bgrZero[i] = __builtin_bswap32(table[i]) >> 8;
    alignas(32) uint32_t luminances[8];
    int x = 0;
    for (; x + 10 <= width; x += 8) {
        const uint8_t* in = src + 3 * x;
        _mm256_store_si256(reinterpret_cast<__m256i*>(luminances), Luminances(LoadFourAndFour(in, in + 12)));
        uint8_t* out = dst + 3 * x;
        for (int i = 0; i < 7; ++i)
            std::memcpy(out + 3 * i, &bgrZero[luminances[i]], 4);
        std::memcpy(out + 21, &bgrZero[luminances[7]], 3);
    }
    return x;
}

}  // namespace

TARGET_AVX2 void MonotoneRowAvx2(const uint8_t* src, uint8_t* dst, int width, const TintTable& table)
{
    const std::optional<std::array<int, 3>> shifts = ShiftsOf(table);
    const int done = shifts ? ShiftRow(src, dst, width, StepShifts(*shifts)) : LookUpRow(src, dst, width, table);
    MonotoneRowScalar(src + 3 * done, dst + 3 * done, width - done, table);
}
