#pragma once
// Reconstruction of a sequential colour JPEG from its quantised DCT coefficients: dequantisation,
// the accurate integer inverse DCT, fancy upsampling and the YCbCr-to-BGR conversion, giving byte
// for byte the rows that libjpeg-turbo 2.1's decoder gives with TJPEGImage's settings (its SIMD
// inverse DCT with the wrapping and saturation of its 16-bit lanes, its upsamplers' edge rules).
// Plain C++ with no library behind it: the coefficients come from wherever the caller keeps them,
// one iMCU row (the rows of one row of MCUs) at a time.
#include <array>
#include <cstdint>
#include <vector>

// One colour component of a frame.
struct JpegComponent {
    int H = 1, V = 1;           // sampling factors
    int Width = 0, Height = 0;  // samples that hold the picture: ceil(picture side x factor / largest factor)
    int BlocksWide = 0;         // blocks in one row of its coefficients, at least ceil(Width / 8)
    std::array<uint16_t, 64> Quant{};  // the quantisation table, in natural (row by row) order
};

// A three-component YCbCr frame, its components in frame order: Y, Cb, Cr.
struct JpegLayout {
    int Width = 0, Height = 0;
    std::array<JpegComponent, 3> Components;

    int MaxH() const;
    int MaxV() const;
    int RowsPerImcuRow() const { return 8 * MaxV(); }
    int ImcuRows() const { return (Height + RowsPerImcuRow() - 1) / RowsPerImcuRow(); }
};

// Whether the layout is reconstructed here: every component's factors divide the largest ones
// (the library refuses the rest), which covers 4:4:4, 4:2:2, 4:2:0, 4:4:0 and 4:1:1.
bool JpegReconstructs(const JpegLayout& layout);

// Where the reconstruction reads coefficients: block row `row` of component `component`, its
// BlocksWide blocks of 64 coefficients each in natural order.
class JpegBlockSource {
public:
    virtual const int16_t* BlockRow(int component, int row) const = 0;

protected:
    ~JpegBlockSource() = default;
};

// The instruction-set variants; all give identical bytes. Avx2 needs AVX2, Avx512 AVX-512 F
// and BW.
enum class JpegReconstructKernel { Scalar, Avx2, Avx512 };
bool JpegReconstructKernelAvailable(JpegReconstructKernel kernel);
JpegReconstructKernel JpegFastestReconstructKernel();

// One thread's reconstruction of a frame (JpegReconstructs must hold): it keeps the inverse
// DCT's samples of the last iMCU rows it worked on, so that rows done in order cost one inverse
// DCT each.
class JpegReconstruction {
public:
    // The kernel must be available.
    JpegReconstruction(const JpegLayout& layout, JpegReconstructKernel kernel);

    // Whether the picture rows of an iMCU row need samples of the iMCU rows above and below
    // (a component upsampled vertically by interpolation).
    static bool NeedsNeighbourRows(const JpegLayout& layout);

    // Writes the picture rows of iMCU row `imcuRow` (RowsPerImcuRow rows, fewer at the bottom)
    // to rows[0], rows[1] ..., three bytes a pixel in the order blue, green, red and nothing
    // beyond the picture's width. Reads the coefficients of that iMCU row and, where
    // NeedsNeighbourRows, of the ones above and below it that exist.
    void Reconstruct(int imcuRow, const JpegBlockSource& blocks, uint8_t* const* rows);

private:
    enum class Upsampling { Full, FancyH2V1, FancyH1V2, FancyH2V2, Box };
    static Upsampling UpsamplingOf(const JpegLayout& layout, const JpegComponent& component);
    static bool InterpolatesDown(Upsampling method);

    // One component's samples, as the inverse DCT gives them, for three iMCU rows in turn. Each
    // row has one sample of margin at either end, copying the edge sample, which the
    // interpolating upsamplers read in place of the missing neighbour.
    struct Plane {
        JpegComponent Component;
        Upsampling Method = Upsampling::Full;
        int HExpand = 1, VExpand = 1;  // largest factors over this component's
        int RowsPerImcuRow = 8;
        int Stride = 0;
        std::vector<uint8_t> Memory;
        std::array<int, 3> Held = {-1, -1, -1};  // the iMCU row in each third, or -1

        uint8_t* Row(int sampleRow);
    };

    void Hold(Plane& plane, int component, int imcuRow, const JpegBlockSource& blocks);
    const uint8_t* Upsampled(Plane& plane, int y, uint8_t* scratch);

    JpegLayout layout_;
    JpegReconstructKernel kernel_;
    std::array<Plane, 3> planes_;
    std::array<std::vector<uint8_t>, 3> upsampled_;  // a picture row of each component
};
