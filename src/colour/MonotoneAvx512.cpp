// The monotone row rewrite 64 pixels (192 bytes, three vectors) at a time with AVX-512 VBMI.
// The luminance is computed exactly in 32-bit lanes (see MonotoneKernels.h), packed to bytes,
// and looked up with byte permutes in per-channel planes of the tint table, which is far
// cheaper than gathering 32-bit entries. Byte permutes also split and rebuild the
// blue-green-red order.
#include "MonotoneKernels.h"

// GCC 12's AVX-512 shift intrinsics start from an "undefined" vector that its own
// -Wmaybe-uninitialized then reports; the warning says nothing about this code.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <array>

#define TARGET_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vbmi")))

namespace {

using ByteIndex = std::array<uint8_t, 64>;

// The 64 luminances of a step sit in byte order of packing four vectors of sixteen 32-bit
// lanes, which interleaves them by 128-bit lane.
constexpr int PackedPosition(int pixel)
{
    return 16 * (pixel % 16 / 4) + 4 * (pixel / 16) + pixel % 4;
}

// Pixels 16g .. 16g + 15 of a step come from the pair of loaded vectors (0, 1) for g < 2 and
// (1, 2) otherwise. Blue and green go to bytes 0 and 2 of a 32-bit lane, red to byte 0.
constexpr ByteIndex GroupIndex(int group, bool red)
{
    const int start = group < 2 ? 48 * group : 48 * group - 64;
    ByteIndex index{};
    for (int i = 0; i < 16; ++i) {
        if (red) {
            index[4 * i] = static_cast<uint8_t>(start + 3 * i + 2);
        } else {
            index[4 * i] = static_cast<uint8_t>(start + 3 * i);
            index[4 * i + 2] = static_cast<uint8_t>(start + 3 * i + 1);
        }
    }
    return index;
}
constexpr __mmask64 kBlueGreenBytes = 0x5555555555555555;
constexpr __mmask64 kRedBytes = 0x1111111111111111;

// Output vector o, byte j is channel n % 3 (blue, green, red) of pixel n / 3, n = 64o + j.
// Blue and green are permuted from a pair (green as the second, +64), red alone (6 index bits).
constexpr ByteIndex InterleaveIndex(int output)
{
    ByteIndex index{};
    for (int j = 0; j < 64; ++j) {
        const int n = 64 * output + j;
        index[j] = static_cast<uint8_t>(PackedPosition(n / 3) + (n % 3 == 1 ? 64 : 0));
    }
    return index;
}
constexpr __mmask64 RedOutputBytes(int output)
{
    __mmask64 mask = 0;
    for (int j = 0; j < 64; ++j)
        if ((64 * output + j) % 3 == 2)
            mask |= __mmask64{1} << j;
    return mask;
}

// Byte c of each of 32 packed colours held in two vectors, twice over.
constexpr ByteIndex PlaneIndex(int channelByte)
{
    ByteIndex index{};
    for (int i = 0; i < 64; ++i)
        index[i] = static_cast<uint8_t>(4 * (i % 32) + channelByte);
    return index;
}

constexpr std::array<ByteIndex, 4> kBlueGreenIndex = {GroupIndex(0, false), GroupIndex(1, false),
                                                      GroupIndex(2, false), GroupIndex(3, false)};
constexpr std::array<ByteIndex, 4> kRedIndex = {GroupIndex(0, true), GroupIndex(1, true),
                                                GroupIndex(2, true), GroupIndex(3, true)};
constexpr std::array<ByteIndex, 3> kInterleaveIndex = {InterleaveIndex(0), InterleaveIndex(1),
                                                       InterleaveIndex(2)};
constexpr std::array<__mmask64, 3> kRedOutput = {RedOutputBytes(0), RedOutputBytes(1), RedOutputBytes(2)};
constexpr std::array<ByteIndex, 3> kPlaneIndex = {PlaneIndex(0), PlaneIndex(1), PlaneIndex(2)};

TARGET_AVX512 __m512i Load(const ByteIndex& index)
{
    return _mm512_loadu_si512(index.data());
}

// One channel of the 256 table entries as four vectors of 64 bytes.
struct Plane {
    __m512i quarter[4];
};

TARGET_AVX512 void SplitTable(const TintTable& table, int channelByte, Plane& plane)
{
    const __m512i index = Load(kPlaneIndex[channelByte]);
    for (int q = 0; q < 4; ++q) {
        const uint32_t* entries = table.data() + 64 * q;
        const __m512i low = _mm512_permutex2var_epi8(_mm512_loadu_si512(entries), index,
                                                     _mm512_loadu_si512(entries + 16));
        const __m512i high = _mm512_permutex2var_epi8(_mm512_loadu_si512(entries + 32), index,
                                                      _mm512_loadu_si512(entries + 48));
        plane.quarter[q] = _mm512_mask_blend_epi8(0xFFFFFFFF00000000, low, high);
    }
}

// 256-entry byte lookup: index bits 0-6 pick from a pair of quarters, bit 7 picks the pair.
TARGET_AVX512 __m512i Lookup(const Plane& plane, __m512i index)
{
    const __m512i low = _mm512_permutex2var_epi8(plane.quarter[0], index, plane.quarter[1]);
    const __m512i high = _mm512_permutex2var_epi8(plane.quarter[2], index, plane.quarter[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

TARGET_AVX512 __m512i GroupLuminances(__m512i first, __m512i second, int group)
{
    const __m512i blueGreen =
        _mm512_maskz_permutex2var_epi8(kBlueGreenBytes, first, Load(kBlueGreenIndex[group]), second);
    const __m512i red = _mm512_maskz_permutex2var_epi8(kRedBytes, first, Load(kRedIndex[group]), second);
    __m512i carried = _mm512_setzero_si512();
    for (int k = 0; k < kPieces; ++k) {
        const __m512i partial = _mm512_add_epi32(_mm512_madd_epi16(blueGreen, _mm512_set1_epi32(BlueGreenPiece(k))),
                                                 _mm512_madd_epi16(red, _mm512_set1_epi32(RedPiece(k))));
        carried = _mm512_srli_epi32(_mm512_add_epi32(partial, carried), kPieceBits);
    }
    return carried;
}

// The luminances of 64 pixels as bytes, in packed order.
TARGET_AVX512 __m512i Luminances(const __m512i pixels[3])
{
    const __m512i l0 = GroupLuminances(pixels[0], pixels[1], 0);
    const __m512i l1 = GroupLuminances(pixels[0], pixels[1], 1);
    const __m512i l2 = GroupLuminances(pixels[1], pixels[2], 2);
    const __m512i l3 = GroupLuminances(pixels[1], pixels[2], 3);
    return _mm512_packus_epi16(_mm512_packus_epi32(l0, l1), _mm512_packus_epi32(l2, l3));
}

}  // namespace

TARGET_AVX512 void MonotoneRowAvx512(const uint8_t* src, uint8_t* dst, int width, const TintTable& table)
{
    Plane blue, green, red;
    SplitTable(table, 2, blue);
    SplitTable(table, 1, green);
    SplitTable(table, 0, red);

    int x = 0;
    for (; x + 64 <= width; x += 64) {
        __m512i pixels[3];
        for (int v = 0; v < 3; ++v)
            pixels[v] = _mm512_loadu_si512(src + 3 * x + 64 * v);
        const __m512i luminances = Luminances(pixels);
        const __m512i blues = Lookup(blue, luminances);
        const __m512i greens = Lookup(green, luminances);
        const __m512i reds = Lookup(red, luminances);
        for (int o = 0; o < 3; ++o) {
            const __m512i index = Load(kInterleaveIndex[o]);
            const __m512i blueGreen = _mm512_permutex2var_epi8(blues, index, greens);
            _mm512_storeu_si512(dst + 3 * x + 64 * o,
                                _mm512_mask_permutexvar_epi8(blueGreen, kRedOutput[o], index, reds));
        }
    }
    MonotoneRowAvx2(src + 3 * x, dst + 3 * x, width - x, table);
}
