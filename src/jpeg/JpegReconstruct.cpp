/*
 * Picks an upsampling method for each component from the frame's sampling factors and rebuilds
 * picture rows one iMCU row at a time, through the kernel table that JpegReconstructKernel
 * selects. Each component's Plane is a ring of three iMCU rows of inverse-DCT samples, indexed by
 * iMCU row modulo 3, and Held records which row each third holds. Reconstruct fills the thirds it
 * needs through Hold. Then, for each picture row, it gets every component's samples at full width
 * from Upsampled and converts them to BGR. Hold skips a third that already holds the wanted row,
 * so consecutive iMCU rows reuse their neighbours' samples instead of redoing the inverse DCT.
 */
#include "JpegReconstruct.h"

#include "JpegReconstructKernels.h"

#include <algorithm>

namespace {

// Scalar, and any value the switch does not name, gets the scalar table; the processor is not
// checked here.
const JpegKernels& KernelsOf(JpegReconstructKernel kernel)
{
    switch (kernel) {
    case JpegReconstructKernel::Avx512:
        return kJpegKernelsAvx512;
    case JpegReconstructKernel::Avx2:
        return kJpegKernelsAvx2;
    case JpegReconstructKernel::Scalar:
        break;
    }
    return kJpegKernelsScalar;
}

// Sample rows start this far into their memory, so that the one-sample margin before them and
// the vector kernels' reach beyond them stay inside it.
constexpr int kLeadingBytes = kJpegKernelMargin;

// Counts the blocks needed to cover n samples, rounding up: 17 samples need 3.
int Ceil8(int n) { return (n + 7) / 8; }

}  // namespace

int JpegLayout::MaxH() const
{
    return std::max({Components[0].H, Components[1].H, Components[2].H});
}

int JpegLayout::MaxV() const
{
    return std::max({Components[0].V, Components[1].V, Components[2].V});
}

bool JpegReconstructs(const JpegLayout& layout)
{
    // A factor that does not divide the largest one makes the whole layout unsupported; for
    // example, H = 2 beside a largest H of 3.
    return std::all_of(layout.Components.begin(), layout.Components.end(), [&](const JpegComponent& c) {
        return layout.MaxH() % c.H == 0 && layout.MaxV() % c.V == 0;
    });
}

bool JpegReconstructKernelAvailable(JpegReconstructKernel kernel)
{
    switch (kernel) {
    case JpegReconstructKernel::Avx512:
        // Asks the running processor through the compiler's CPU feature builtins; Scalar needs
        // nothing, so it is always available.
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    case JpegReconstructKernel::Avx2:
        return __builtin_cpu_supports("avx2");
    case JpegReconstructKernel::Scalar:
        break;
    }
    return true;
}

JpegReconstructKernel JpegFastestReconstructKernel()
{
    // The widest set is tried first, so a processor with AVX-512 F and BW gets Avx512, and one
    // with only AVX2 gets Avx2.
    for (JpegReconstructKernel kernel : {JpegReconstructKernel::Avx512, JpegReconstructKernel::Avx2})
        if (JpegReconstructKernelAvailable(kernel))
            return kernel;
    return JpegReconstructKernel::Scalar;
}

// The library interpolates by 2 in either direction, and replicates samples for other factors
// and for rows of at most two samples halved across.
JpegReconstruction::Upsampling JpegReconstruction::UpsamplingOf(const JpegLayout& layout, const JpegComponent& component)
{
    // In 4:2:0, Y has H = V = 2 and Cb has 1, so Cb gets across = down = 2 and, when wider than
    // two samples, FancyH2V2. In 4:1:1, Cb's across is 4, which falls through to Box.
    const int across = layout.MaxH() / component.H, down = layout.MaxV() / component.V;
    const bool wide = component.Width > 2;
    if (across == 1 && down == 1)
        return Upsampling::Full;
    if (across == 2 && down == 1 && wide)
        return Upsampling::FancyH2V1;
    if (across == 1 && down == 2)
        return Upsampling::FancyH1V2;
    if (across == 2 && down == 2 && wide)
        return Upsampling::FancyH2V2;
    return Upsampling::Box;
}

bool JpegReconstruction::InterpolatesDown(Upsampling method)
{
    return method == Upsampling::FancyH1V2 || method == Upsampling::FancyH2V2;
}

bool JpegReconstruction::NeedsNeighbourRows(const JpegLayout& layout)
{
    return std::any_of(layout.Components.begin(), layout.Components.end(),
                       [&](const JpegComponent& c) { return InterpolatesDown(UpsamplingOf(layout, c)); });
}

JpegReconstruction::JpegReconstruction(const JpegLayout& layout, JpegReconstructKernel kernel)
    : layout_(layout), kernel_(kernel)
{
    for (size_t c = 0; c < planes_.size(); ++c) {
        Plane& plane = planes_[c];
        plane.Component = layout.Components[c];
        plane.Method = UpsamplingOf(layout, plane.Component);
        plane.HExpand = layout.MaxH() / plane.Component.H;
        plane.VExpand = layout.MaxV() / plane.Component.V;
        plane.RowsPerImcuRow = 8 * plane.Component.V;
        // Each row is 8 samples a block wide plus kJpegKernelMargin on both sides, so kernels that
        // reach past either end stay inside Memory.
        plane.Stride = 8 * plane.Component.BlocksWide + 2 * kJpegKernelMargin;
        // Holds three iMCU rows: the current one and, for vertical interpolation, the ones above
        // and below it.
        plane.Memory.resize(size_t(3) * size_t(plane.RowsPerImcuRow) * size_t(plane.Stride));
        upsampled_[c].resize(size_t(layout.Width) + 2 * kJpegKernelMargin);
    }
}

uint8_t* JpegReconstruction::Plane::Row(int sampleRow)
{
    // With 16 rows an iMCU row, sample row 37 is in iMCU row 2, third 2, and lands at memory row
    // 32 + 5 = 37. Row 53 (iMCU row 3) wraps to third 0, memory row 5.
    const int third = sampleRow / RowsPerImcuRow % 3;
    const int row = third * RowsPerImcuRow + sampleRow % RowsPerImcuRow;
    // The offset past the leading margin keeps Row(...)[-1] inside Memory.
    return Memory.data() + size_t(row) * size_t(Stride) + kLeadingBytes;
}

// Makes the plane hold the samples of an iMCU row: the rows of it that hold the picture, each
// with its edge samples copied into the margins.
void JpegReconstruction::Hold(Plane& plane, int component, int imcuRow, const JpegBlockSource& blocks)
{
    // A third that held another iMCU row is simply overwritten, and a row already held is not
    // transformed again.
    int& held = plane.Held[size_t(imcuRow % 3)];
    if (held == imcuRow)
        return;
    const JpegComponent& c = plane.Component;
    const JpegKernels& kernels = KernelsOf(kernel_);
    const int16_t* quant = reinterpret_cast<const int16_t*>(c.Quant.data());
    const int firstRow = imcuRow * plane.RowsPerImcuRow;
    // Block rows are taken while they start inside the component's height, and each Idct call
    // writes all 8 of its rows.
    const int endRow = std::min(firstRow + plane.RowsPerImcuRow, c.Height);
    for (int row = firstRow; row < endRow; row += 8)
        kernels.Idct(blocks.BlockRow(component, row / 8), Ceil8(c.Width), quant, plane.Row(row), plane.Stride);
    for (int row = firstRow; row < endRow; ++row) {
        uint8_t* samples = plane.Row(row);
        // These edge copies are what the interpolating upsamplers read as in[-1] and in[width].
        samples[-1] = samples[0];
        samples[c.Width] = samples[c.Width - 1];
    }
    held = imcuRow;
}

// Picture row y of the plane's component, upsampled to the picture's width (into `scratch`
// unless the plane's row is it already).
const uint8_t* JpegReconstruction::Upsampled(Plane& plane, int y, uint8_t* scratch)
{
    const JpegComponent& c = plane.Component;
    const JpegKernels& kernels = KernelsOf(kernel_);
    const int row = y / plane.VExpand;
    // For vertical interpolation: the sample row above for the upper picture row of a pair,
    // the one below for the lower, the edge rows standing in for the missing ones.
    const bool upper = y % 2 == 0;
    // With VExpand 2, picture rows 6 and 7 both come from sample row 3. Row 6 is the upper one and
    // takes row 2 as its far row, while row 7 takes row 4. At the top and bottom, the clamp makes
    // the far row the near one.
    const int farRow = upper ? std::max(row - 1, 0) : std::min(row + 1, c.Height - 1);
    switch (plane.Method) {
    case Upsampling::Full:
        // No copy is made: this returns the plane's own row, which stays valid until its third is
        // refilled.
        return plane.Row(row);
    case Upsampling::FancyH2V1:
        kernels.FancyH2V1(plane.Row(row), c.Width, scratch);
        return scratch;
    case Upsampling::FancyH1V2:
        kernels.FancyH1V2(plane.Row(row), plane.Row(farRow), c.Width, upper ? 1 : 2, scratch);
        return scratch;
    case Upsampling::FancyH2V2:
        kernels.FancyH2V2(plane.Row(row), plane.Row(farRow), c.Width, scratch);
        return scratch;
    case Upsampling::Box:
        break;
    }
    const uint8_t* samples = plane.Row(row);
    // Box replicates samples: with HExpand 4, pixels 0 to 3 all take sample 0. The vertical factor
    // was already applied through row = y / VExpand.
    for (int x = 0; x < layout_.Width; ++x)
        scratch[x] = samples[x / plane.HExpand];
    return scratch;
}

void JpegReconstruction::Reconstruct(int imcuRow, const JpegBlockSource& blocks, uint8_t* const* rows)
{
    for (size_t c = 0; c < planes_.size(); ++c) {
        Plane& plane = planes_[c];
        const bool interpolatesDown = InterpolatesDown(plane.Method);
        // Three consecutive iMCU rows fall in three different thirds, so holding the one above,
        // this one and the one below never evicts another of them.
        if (interpolatesDown && imcuRow > 0)
            Hold(plane, int(c), imcuRow - 1, blocks);
        Hold(plane, int(c), imcuRow, blocks);
        if (interpolatesDown && imcuRow + 1 < layout_.ImcuRows())
            Hold(plane, int(c), imcuRow + 1, blocks);
    }
    // With 16 rows an iMCU row and a height of 100, iMCU row 6 covers picture rows 96 to 99.
    const int first = imcuRow * layout_.RowsPerImcuRow();
    const int end = std::min(first + layout_.RowsPerImcuRow(), layout_.Height);
    for (int y = first; y < end; ++y) {
        const uint8_t* samples[3];
        for (size_t c = 0; c < planes_.size(); ++c)
            samples[c] = Upsampled(planes_[c], y, upsampled_[c].data() + kLeadingBytes);
        // rows is indexed from this iMCU row's first picture row, so rows[0] receives picture row
        // `first`.
        KernelsOf(kernel_).YccToBgr(samples[0], samples[1], samples[2], layout_.Width, rows[y - first]);
    }
}
