/*
 * Chooses and runs the variants of the monotone row rewrite. Function maps a variant to its row
 * function, with Scalar as the fallback, and Fastest tries Avx512, then Avx2, by processor
 * support. MonotoneRow settles that choice on its first call. The scalar loop and LuminanceRow
 * read pixels as blue, green, red and pass them to Luminance in the order red, green, blue.
 */
#include "Monotone.h"

#include "MonotoneKernels.h"

namespace {

using RowFunction = void (*)(const uint8_t*, uint8_t*, int, const TintTable&);

RowFunction Function(MonotoneKernel kernel)
{
    switch (kernel) {
    case MonotoneKernel::Avx512:
        return MonotoneRowAvx512;
    case MonotoneKernel::Avx2:
        return MonotoneRowAvx2;
    case MonotoneKernel::Scalar:
        break;
    }
    return MonotoneRowScalar;
}

RowFunction Fastest()
{
    for (MonotoneKernel kernel : {MonotoneKernel::Avx512, MonotoneKernel::Avx2})
        if (MonotoneKernelAvailable(kernel))
            return Function(kernel);
    return MonotoneRowScalar;
}

}  // namespace

void MonotoneRowScalar(const uint8_t* src, uint8_t* dst, int width, const TintTable& table)
{
    for (int x = 0; x < width; ++x, src += 3, dst += 3) {
        // src[2] is red. The packed colour keeps blue in bits 16-23, so it goes back to dst[0].
        // All three source bytes are read before any is written, so src == dst works.
        const uint32_t colour = table[Luminance(src[2], src[1], src[0])];
        dst[0] = static_cast<uint8_t>(colour >> 16);
        dst[1] = static_cast<uint8_t>(colour >> 8);
        dst[2] = static_cast<uint8_t>(colour);
    }
}

bool MonotoneKernelAvailable(MonotoneKernel kernel)
{
    switch (kernel) {
    case MonotoneKernel::Avx512:
        // AVX2 is required as well because the Avx512 variant passes the rest of each row to the
        // Avx2 one.
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f")
               && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
    case MonotoneKernel::Avx2:
        return __builtin_cpu_supports("avx2");
    case MonotoneKernel::Scalar:
        break;
    }
    return true;
}

void MonotoneRowWith(MonotoneKernel kernel, const uint8_t* src, uint8_t* dst, int width,
                     const TintTable& table)
{
    Function(kernel)(src, dst, width, table);
}

void MonotoneRow(const uint8_t* src, uint8_t* dst, int width, const TintTable& table)
{
    // A function-local static is set once, on the first call, so CPU detection does not run for
    // every row.
    static const RowFunction fastest = Fastest();
    fastest(src, dst, width, table);
}

void LuminanceRow(const uint8_t* src, uint8_t* dst, int width)
{
    for (int x = 0; x < width; ++x, src += 3)
        dst[x] = static_cast<uint8_t>(Luminance(src[2], src[1], src[0]));
}

void MonotoneRows(const uint8_t* const* srcRows, uint8_t* const* dstRows, int height, int width,
                  const TintTable& table)
{
    for (int y = 0; y < height; ++y)
        MonotoneRow(srcRows[y], dstRows[y], width, table);
}
