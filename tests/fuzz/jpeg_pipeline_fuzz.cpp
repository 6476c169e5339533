// Fuzz target: the pipelined decoder against the library's decoder with one decompressor, on
// every file the pipeline takes. They must agree: the same error and first warning, and where
// there is no error the same bytes in every row, with each reconstruction kernel and with and without a thread of
// its own for the reconstruction. A disagreement aborts, which the fuzzer records as a crash.
#include "JpegCoefficientReader.h"
#include "JpegPipeline.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Larger pictures only slow the search down.
constexpr int64_t MaxPixels = 1 << 16;

struct Decoded {
    JpegOutcome Outcome;
    std::vector<uint8_t> Pixels;
};

Decoded Decode(std::span<const uint8_t> data, const JpegPipelinePlan* plan, int width, int height)
{
    Decoded decoded{{}, std::vector<uint8_t>(size_t(width) * 3 * size_t(height), 0xA5)};
    std::vector<uint8_t*> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = decoded.Pixels.data() + size_t(y) * size_t(width) * 3;
    JpegPalette palette;
    decoded.Outcome = plan ? DecodeJpegPipelined(data, *plan, rows.data())
                           : DecodeJpeg(data, JpegOutput::Bgr24, rows.data(), palette, {.Parts = 1});
    return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    JpegPipelinePlan plan;
    if (!ReadReconstructibleLayout(bytes, plan.Layout))
        return 0;
    const int width = plan.Layout.Width, height = plan.Layout.Height;
    if (int64_t{width} * height > MaxPixels)
        return 0;
    const Decoded reference = Decode(bytes, nullptr, width, height);
    for (JpegReconstructKernel kernel :
         {JpegReconstructKernel::Scalar, JpegReconstructKernel::Avx2, JpegReconstructKernel::Avx512}) {
        if (!JpegReconstructKernelAvailable(kernel))
            continue;
        plan.Kernel = kernel;
        for (int workers : {0, 1}) {
            plan.Workers = workers;
            const Decoded pipelined = Decode(bytes, &plan, width, height);
            const JpegOutcome& ours = pipelined.Outcome;
            const JpegOutcome& theirs = reference.Outcome;
            if (ours.Error.Code != theirs.Error.Code || ours.Error.Text != theirs.Error.Text
                || ours.Warning.Code != theirs.Warning.Code || ours.Warning.Text != theirs.Warning.Text
                || (theirs.Error.Code == 0 && pipelined.Pixels != reference.Pixels)) {
                std::fprintf(stderr, "the decoders disagree: error %d against %d, warning %d against %d, kernel %d, %d workers\n",
                             ours.Error.Code, theirs.Error.Code, ours.Warning.Code, theirs.Warning.Code, int(kernel), workers);
                std::abort();
            }
        }
    }
    return 0;
}
