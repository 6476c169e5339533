#include "Rgb16Row.h"

#include "SampleScale.h"

#include <immintrin.h>

#include <array>

#define TARGET_AVX2 __attribute__((target("avx2")))

namespace {

void Scalar(const uint16_t* rgb, int width, uint8_t* bgr)
{
    for (int x = 0; x < width; ++x, rgb += 3, bgr += 3) {
        bgr[0] = To8BitsFrom16(rgb[2]);
        bgr[1] = To8BitsFrom16(rgb[1]);
        bgr[2] = To8BitsFrom16(rgb[0]);
    }
}

// Sixteen samples at 8 bits in 16-bit lanes, rounded as To8BitsFrom16 in 16-bit arithmetic:
// v x 255 / 65535 = v / 257 rounds to (v + 128 - ((v + 128) >> 8)) >> 8, and (v + 128) >> 8,
// which would overflow, is (v >> 8) plus bit 7 of v.
TARGET_AVX2 __m256i To8BitLanes(__m256i v)
{
    const __m256i carry = _mm256_and_si256(_mm256_srli_epi16(v, 7), _mm256_set1_epi16(1));
    const __m256i high = _mm256_add_epi16(_mm256_srli_epi16(v, 8), carry);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_sub_epi16(v, high), _mm256_set1_epi16(128)), 8);
}

// Thirty-two 8-bit samples from thirty-two 16-bit ones, in their order.
TARGET_AVX2 __m256i To8Bits32(const uint16_t* samples)
{
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + 16));
    const __m256i packed = _mm256_packus_epi16(To8BitLanes(low), To8BitLanes(high));  // per 128-bit lane
    return _mm256_permute4x64_epi64(packed, 0xD8);
}

// The shuffle that takes the red, green, blue bytes of sixteen pixels (three vectors of 16
// bytes) to blue, green, red: output vector `out` takes from input vector `in` the bytes this
// picks (-1: none), in both 128-bit lanes.
constexpr std::array<int8_t, 32> SwapMask(int out, int in)
{
    std::array<int8_t, 32> mask{};
    for (int b = 0; b < 32; ++b) {
        const int i = 16 * out + b % 16, source = i / 3 * 3 + 2 - i % 3 - 16 * in;
        mask[size_t(b)] = int8_t(source >= 0 && source < 16 ? source : -1);
    }
    return mask;
}

constexpr std::array<std::array<std::array<int8_t, 32>, 3>, 3> kSwapMasks = [] {
    std::array<std::array<std::array<int8_t, 32>, 3>, 3> all{};
    for (int out = 0; out < 3; ++out)
        for (int in = 0; in < 3; ++in)
            all[size_t(out)][size_t(in)] = SwapMask(out, in);
    return all;
}();

TARGET_AVX2 __m256i Pick(__m256i bytes, int out, int in)
{
    const auto* mask = reinterpret_cast<const __m256i*>(kSwapMasks[size_t(out)][size_t(in)].data());
    return _mm256_shuffle_epi8(bytes, _mm256_loadu_si256(mask));
}

// Thirty-two pixels a step: 96 bytes of 8-bit samples, whose first 48 bytes are swapped in
// the low 128-bit lanes and the other 48 in the high ones.
TARGET_AVX2 void Avx2(const uint16_t* rgb, int width, uint8_t* bgr)
{
    int x = 0;
    for (; x + 32 <= width; x += 32, rgb += 96, bgr += 96) {
        const __m256i c0 = To8Bits32(rgb), c1 = To8Bits32(rgb + 32), c2 = To8Bits32(rgb + 64);
        const __m256i in[3] = {_mm256_blend_epi32(c0, c1, 0xF0), _mm256_permute2x128_si256(c0, c2, 0x21),
                               _mm256_blend_epi32(c1, c2, 0xF0)};
        __m256i out[3];
        for (int o = 0; o < 3; ++o)
            out[o] = _mm256_or_si256(_mm256_or_si256(Pick(in[0], o, 0), Pick(in[1], o, 1)), Pick(in[2], o, 2));
        auto* target = reinterpret_cast<__m256i*>(bgr);
        _mm256_storeu_si256(target, _mm256_permute2x128_si256(out[0], out[1], 0x20));
        _mm256_storeu_si256(target + 1, _mm256_blend_epi32(out[2], out[0], 0xF0));
        _mm256_storeu_si256(target + 2, _mm256_permute2x128_si256(out[1], out[2], 0x31));
    }
    Scalar(rgb, width - x, bgr);
}

}  // namespace

void Rgb16ToBgr(const uint16_t* rgb, int width, uint8_t* bgr)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    (avx2 ? Avx2 : Scalar)(rgb, width, bgr);
}
