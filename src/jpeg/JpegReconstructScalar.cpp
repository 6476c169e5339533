// The reconstruction kernels in plain C++: the integers of JpegReconstructKernels.h, one value at
// a time.
#include "JpegReconstructKernels.h"

#include <algorithm>

namespace {

// Keeps the low 16 bits as a signed value, as the vector kernels' 16-bit adds and multiplies wrap:
// 40000 becomes -25536.
int32_t Wrap16(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }
// Clamps to the 16-bit range, as PackS32 does to each pass's shifted sums.
int32_t Saturate16(int32_t value) { return std::clamp(value, -32768, 32767); }

// One pass of the inverse DCT over eight values in[k * inStep], out[k * outStep].
void Transform(const int16_t* in, ptrdiff_t inStep, int16_t* out, ptrdiff_t outStep, int shift)
{
    const auto i = [&](int k) { return int32_t{in[k * inStep]}; };
    const int32_t half = int32_t{1} << (shift - 1);
    // The rounding joins t0 and t1, one of which every output holds.
    const int32_t t0 = Wrap16(i(0) + i(4)) * 8192 + half, t1 = Wrap16(i(0) - i(4)) * 8192 + half;
    const int32_t t3 = 10703 * i(2) + 4433 * i(6), t2 = 4433 * i(2) - 10704 * i(6);
    const int32_t e0 = t0 + t3, e3 = t0 - t3, e1 = t1 + t2, e2 = t1 - t2;
    // Wrapped, as the vector kernel adds these pairs in 16 bits before multiplying.
    const int32_t z3 = Wrap16(i(7) + i(3)), z4 = Wrap16(i(5) + i(1));
    const int32_t u3 = -6436 * z3 + 9633 * z4, u4 = 9633 * z3 + 6437 * z4;
    const int32_t o0 = -4927 * i(7) - 7373 * i(1) + u3, o1 = -4176 * i(5) - 20995 * i(3) + u4;
    const int32_t o2 = -20995 * i(5) + 4177 * i(3) + u3, o3 = -7373 * i(7) + 4926 * i(1) + u4;
    const int32_t sums[8] = {e0 + o3, e1 + o2, e2 + o1, e3 + o0, e3 - o0, e2 - o1, e1 - o2, e0 - o3};
    for (int k = 0; k < 8; ++k)
        out[k * outStep] = static_cast<int16_t>(Saturate16(sums[k] >> shift));
}

// Tests the quantised coefficients, not the dequantised ones, as the vector kernel ORs its loaded
// rows.
bool RowsOneToSevenZero(const int16_t* block)
{
    return std::all_of(block + 8, block + 64, [](int16_t c) { return c == 0; });
}

void IdctBlock(const int16_t* block, const int16_t* quant, uint8_t* out, ptrdiff_t stride)
{
    int16_t dequantised[64], columns[64], rows[64];
    for (int k = 0; k < 64; ++k)
        dequantised[k] = static_cast<int16_t>(Wrap16(int32_t{block[k]} * quant[k]));
    // When rows 1-7 are zero, every row takes row 0's value x 4, wrapped and not saturated, as the
    // vector shortcut does.
    if (RowsOneToSevenZero(block)) {
        for (int k = 0; k < 64; ++k)
            columns[k] = static_cast<int16_t>(Wrap16(4 * dequantised[k % 8]));
    } else {
        // Pass 1 runs down each column u (stride 8) with shift 11; pass 2 then runs along each row
        // with shift 18.
        for (int u = 0; u < 8; ++u)
            Transform(dequantised + u, 8, columns + u, 8, 11);
    }
    for (int v = 0; v < 8; ++v)
        Transform(columns + 8 * v, 1, rows + 8 * v, 1, 18);
    // Clamps to -128..127 and then adds 128, giving the bytes that PackS16 and the 0x80 flip give.
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u)
            out[v * stride + u] = static_cast<uint8_t>(std::clamp<int>(rows[8 * v + u], -128, 127) + 128);
}

void Idct(const int16_t* blocks, int count, const int16_t* quant, uint8_t* out, ptrdiff_t stride)
{
    for (int b = 0; b < count; ++b)
        IdctBlock(blocks + 64 * b, quant, out + 8 * b, stride);
}

uint8_t Sample(int value) { return static_cast<uint8_t>(value); }

// Reads in[-1] and in[width]. With 0, 100, 200 around i: even (300 + 1) >> 2 = 75, odd (300 + 200
// + 2) >> 2 = 125.
void FancyH2V1(const uint8_t* in, int width, uint8_t* out)
{
    for (int i = 0; i < width; ++i) {
        out[2 * i] = Sample((3 * in[i] + in[i - 1] + 1) >> 2);
        out[2 * i + 1] = Sample((3 * in[i] + in[i + 1] + 2) >> 2);
    }
}

void FancyH2V2(const uint8_t* near, const uint8_t* far, int width, uint8_t* out)
{
    // 3 near + far per column, so the outputs weigh the four samples 9, 3, 3, 1 over 16, with
    // biases 8 and 7.
    const auto sum = [&](int i) { return 3 * near[i] + far[i]; };
    for (int i = 0; i < width; ++i) {
        out[2 * i] = Sample((3 * sum(i) + sum(i - 1) + 8) >> 4);
        out[2 * i + 1] = Sample((3 * sum(i) + sum(i + 1) + 7) >> 4);
    }
}

void FancyH1V2(const uint8_t* near, const uint8_t* far, int width, int bias, uint8_t* out)
{
    for (int i = 0; i < width; ++i)
        out[i] = Sample((3 * near[i] + far[i] + bias) >> 2);
}

uint8_t Clamp(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// With y 100, Cb 128, Cr 200 (b 0, r 72): blue is 100, green is 100 + ((-3369744 + 32768) >> 16) =
// 100 - 51 = 49, and red is 100 + ((6615432 + 32768) >> 16) = 201.
void YccToBgr(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int width, uint8_t* out)
{
    for (int x = 0; x < width; ++x, out += 3) {
        const int b = cb[x] - 128, r = cr[x] - 128;
        out[0] = Clamp(y[x] + ((116130 * b + 32768) >> 16));
        out[1] = Clamp(y[x] + ((-22554 * b - 46802 * r + 32768) >> 16));
        out[2] = Clamp(y[x] + ((91881 * r + 32768) >> 16));
    }
}

}  // namespace

const JpegKernels kJpegKernelsScalar = {Idct, FancyH2V1, FancyH2V2, FancyH1V2, YccToBgr};
