#pragma once
// The kernels behind JpegReconstruction, one table per instruction set; internal to this library.
// Every variant computes exactly the integers written out here, so all give identical bytes.
//
// Inverse DCT (per 8 x 8 block; libjpeg-turbo's SIMD "islow", whose 16-bit lanes wrap and
// saturate where its C code would not, which matters only for coefficients no encoder writes):
// - Dequantisation: d = wrap16(coefficient x quantiser).
// - Pass 1 runs down each column, pass 2 along each row of pass 1's output, both the
//   Loeffler-Ligtenberg-Moschytz transform with 13-bit constants. With inputs i0..i7:
//     even: t0 = wrap16(i0 + i4) x 2^13, t1 = wrap16(i0 - i4) x 2^13,
//           t3 = 10703 i2 + 4433 i6, t2 = 4433 i2 - 10704 i6,
//           e0 = t0 + t3, e3 = t0 - t3, e1 = t1 + t2, e2 = t1 - t2;
//     odd:  z3 = wrap16(i7 + i3), z4 = wrap16(i5 + i1),
//           u3 = -6436 z3 + 9633 z4, u4 = 9633 z3 + 6437 z4,
//           o0 = -4927 i7 - 7373 i1 + u3, o1 = -4176 i5 - 20995 i3 + u4,
//           o2 = -20995 i5 + 4177 i3 + u3, o3 = -7373 i7 + 4926 i1 + u4;
//     out0 = e0 + o3, out7 = e0 - o3, out1 = e1 + o2, out6 = e1 - o2,
//     out2 = e2 + o1, out5 = e2 - o1, out3 = e3 + o0, out4 = e3 - o0,
//   each then rounded down by 2^11 (pass 1) or 2^18 (pass 2) after adding half of that, and
//   saturated to 16 bits. Every sum stays within 32 bits: with inputs of 16 bits, the largest,
//   |e1| + |o2| + 2^17, is 2^15 x (8192 + 4433 + 10704 + 20995 + 4177 + 6436 + 9633) + 2^17
//   = 2,115,960,832 < 2^31.
// - Pass 1's shortcut: when a block's rows 1-7 hold only zero coefficients, every row of pass
//   1's output is wrap16(4 d) of row 0 (shifted, not saturated).
// - A sample is pass 2's value clamped to -128..127, plus 128.
//
// Fancy upsampling (triangle filter), with in[-1] = in[0] and in[width] = in[width - 1]:
// - by 2 across: out[2i] = (3 in[i] + in[i-1] + 1) >> 2, out[2i+1] = (3 in[i] + in[i+1] + 2) >> 2;
// - by 2 down: out = (3 near + far + bias) >> 2, bias 1 for the upper and 2 for the lower row
//   of each pair, `far` the sample row above (upper) or below (lower);
// - by 2 both ways: with s = 3 near + far down each column,
//   out[2i] = (3 s[i] + s[i-1] + 8) >> 4, out[2i+1] = (3 s[i] + s[i+1] + 7) >> 4.
//
// YCbCr to BGR, with cb = Cb - 128 and cr = Cr - 128 and each value clamped to 0..255:
//   R = Y + ((91881 cr + 2^15) >> 16), G = Y + ((-22554 cb - 46802 cr + 2^15) >> 16),
//   B = Y + ((116130 cb + 2^15) >> 16).
#include <cstddef>
#include <cstdint>

struct JpegKernels {
    // Writes 8 rows of 8 x count samples at out (rows `stride` apart) from `count` blocks of
    // 64 coefficients, dequantised by `quant` (the quantisers' 16 bits, natural order).
    void (*Idct)(const int16_t* blocks, int count, const int16_t* quant, uint8_t* out, ptrdiff_t stride);
    // Upsamples `width` samples to 2 x width by 2 across; reads in[-1] and in[width] too.
    void (*FancyH2V1)(const uint8_t* in, int width, uint8_t* out);
    // Upsamples by 2 both ways, one output row from its nearer and farther sample rows.
    void (*FancyH2V2)(const uint8_t* near, const uint8_t* far, int width, uint8_t* out);
    // Upsamples by 2 down, one output row from its nearer and farther sample rows.
    void (*FancyH1V2)(const uint8_t* near, const uint8_t* far, int width, int bias, uint8_t* out);
    // Converts `width` pixels, writing exactly 3 x width bytes.
    void (*YccToBgr)(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int width, uint8_t* out);
};

// Vector kernels may read and write up to this many bytes beyond the samples they are given
// (never beyond a row of YccToBgr's output): rows of samples carry that much margin.
inline constexpr int kJpegKernelMargin = 64;

extern const JpegKernels kJpegKernelsScalar;
// Need AVX2, and AVX-512 F and BW.
extern const JpegKernels kJpegKernelsAvx2;
extern const JpegKernels kJpegKernelsAvx512;

