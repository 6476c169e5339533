#include "Rgb16Row.h"

#include "SampleRows.h"

#include <immintrin.h>

#include <array>

#define TARGET_SSSE3 __attribute__((target("ssse3")))

namespace {

void Scalar(const uint16_t* rgb, int width, uint8_t* bgr)
{
    for (int x = 0; x < width; ++x, rgb += 3, bgr += 3) {
        bgr[0] = To8BitsFrom16(rgb[2]);
        bgr[1] = To8BitsFrom16(rgb[1]);
        bgr[2] = To8BitsFrom16(rgb[0]);
    }
}

// Eight samples at 8 bits in 16-bit lanes, rounded as To8BitsFrom16 in 16-bit arithmetic:
// v x 255 / 65535 = v / 257 rounds to (v + 128 - ((v + 128) >> 8)) >> 8, and (v + 128) >> 8,
// which would overflow, is (v >> 8) plus bit 7 of v.
TARGET_SSSE3 __m128i To8BitLanes(__m128i v)
{
    const __m128i carry = _mm_and_si128(_mm_srli_epi16(v, 7), _mm_set1_epi16(1));
    const __m128i high = _mm_add_epi16(_mm_srli_epi16(v, 8), carry);
    return _mm_srli_epi16(_mm_add_epi16(_mm_sub_epi16(v, high), _mm_set1_epi16(128)), 8);
}

// Sixteen 8-bit samples from sixteen 16-bit ones.
TARGET_SSSE3 __m128i To8Bits16(const uint16_t* samples)
{
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + 8));
    return _mm_packus_epi16(To8BitLanes(low), To8BitLanes(high));
}

// The shuffle that takes byte i of 48 bytes of red, green, blue to where it goes in blue,
// green, red: output vector `out` takes from input vector `in` the bytes this picks (-1: none).
constexpr std::array<int8_t, 16> SwapMask(int out, int in)
{
    std::array<int8_t, 16> mask{};
    for (int b = 0; b < 16; ++b) {
        const int i = 16 * out + b, source = i / 3 * 3 + 2 - i % 3 - 16 * in;
        mask[size_t(b)] = int8_t(source >= 0 && source < 16 ? source : -1);
    }
    return mask;
}

TARGET_SSSE3 __m128i Pick(__m128i bytes, int out, int in)
{
    static constexpr std::array<std::array<std::array<int8_t, 16>, 3>, 3> masks = [] {
        std::array<std::array<std::array<int8_t, 16>, 3>, 3> all{};
        for (int o = 0; o < 3; ++o)
            for (int i = 0; i < 3; ++i)
                all[size_t(o)][size_t(i)] = SwapMask(o, i);
        return all;
    }();
    return _mm_shuffle_epi8(bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks[size_t(out)][size_t(in)].data())));
}

TARGET_SSSE3 void Ssse3(const uint16_t* rgb, int width, uint8_t* bgr)
{
    int x = 0;
    for (; x + 16 <= width; x += 16, rgb += 48, bgr += 48) {
        const __m128i in[3] = {To8Bits16(rgb), To8Bits16(rgb + 16), To8Bits16(rgb + 32)};
        for (int out = 0; out < 3; ++out) {
            const __m128i bytes = _mm_or_si128(_mm_or_si128(Pick(in[0], out, 0), Pick(in[1], out, 1)), Pick(in[2], out, 2));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr + 16 * out), bytes);
        }
    }
    Scalar(rgb, width - x, bgr);
}

}  // namespace

void Rgb16ToBgr(const uint16_t* rgb, int width, uint8_t* bgr)
{
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    (ssse3 ? Ssse3 : Scalar)(rgb, width, bgr);
}
