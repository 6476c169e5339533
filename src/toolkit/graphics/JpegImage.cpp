#include "JpegImage.h"

#include "JpegEncoder.h"
#include "JpegPipeline.h"

#include <stdexcept>

namespace {

JpegOutput OutputFor(int components, int screenBitsPerPixel)
{
    if (components == 1)
        return JpegOutput::Grey8;
    return screenBitsPerPixel <= 8 ? JpegOutput::Colour8 : JpegOutput::Bgr24;
}

int BitsPerPixelOf(JpegOutput output)
{
    return output == JpegOutput::Bgr24 ? 24 : 8;
}

std::vector<TRGBQuad> PaletteOf(const JpegPalette& palette)
{
    std::vector<TRGBQuad> quads(palette.Count);
    for (int i = 0; i < palette.Count; ++i)
        quads[i] = {palette.Blue[i], palette.Green[i], palette.Red[i], 0};
    return quads;
}

}  // namespace

uint64_t JpegBytesNeeded(std::span<const uint8_t> head)
{
    if (head.size() < 2 || head[0] != 0xFF || head[1] != 0xD8)
        return head.size();
    JpegHeader header;
    if (ReadJpegHeader(head, header).Code != 0)
        return UINT64_MAX;
    // A coefficient takes at most 27 bits (a 16-bit code and 11 value bits), 64 of them an
    // 8 x 8 block of one component: under 7 bytes a sample, doubled by the zero byte stuffed
    // after every 0xFF. Progressive refinement scans stay within twice that again.
    constexpr uint64_t MaxBytesPerSample = 28;
    const auto padded = [](int side) { return (uint64_t(side) + 15) / 16 * 16; };
    return head.size() + padded(header.Width) * padded(header.Height) * uint64_t(header.Components) * MaxBytesPerSample;
}

std::vector<uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality)
{
    if (bitmap.BitsPerPixel() != 24)
        throw std::invalid_argument("EncodeJpeg: the bitmap must have 24 bits per pixel");
    if (bitmap.Empty())
        return {};
    std::vector<const uint8_t*> rows(size_t(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y)
        rows[size_t(y)] = bitmap.ScanLine(y);
    JpegCompressor compressor(bitmap.Width(), bitmap.Height(), quality, {});
    compressor.WriteRows(rows.data(), bitmap.Height());
    return compressor.Finish();
}

void TJPEGImage::LoadFromBytes(std::span<const uint8_t> bytes, int screenBitsPerPixel)
{
    LoadFromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), screenBitsPerPixel);
}

void TJPEGImage::LoadFromBytes(std::vector<uint8_t>&& bytes, int screenBitsPerPixel)
{
    JpegHeader header;
    if (!bytes.empty()) {
        if (const JpegMessage error = ReadJpegHeader(bytes, header); error.Code != 0)
            RaiseJpegError(error);
    }
    // Colour is checked at three bytes a pixel whatever the screen: the two-pass quantizer
    // buffers the whole picture at that size before reducing it to 8 bits.
    if (!TBitmap::FitsInMemory(header.Width, header.Height, header.Components == 1 ? 8 : 24))
        RaisePictureTooLarge();
    data_ = std::move(bytes);
    output_ = OutputFor(header.Components, screenBitsPerPixel);
    width_ = header.Width;
    height_ = header.Height;
    bitmap_.reset();
    failure_ = {};
    warning_ = {};
}

const TBitmap* TJPEGImage::AsBitmap() const
{
    if (failure_.Code != 0)
        RaiseJpegError(failure_);
    if (!bitmap_)
        Decode();
    return bitmap_.get();
}

void TJPEGImage::Decode() const
{
    auto bitmap = std::make_unique<TBitmap>(width_, height_, BitsPerPixelOf(output_));
    std::vector<uint8_t*> rows(height_);
    for (int y = 0; y < height_; ++y)
        rows[y] = bitmap->ScanLine(y);
    JpegPalette palette;
    // A sequential colour file is decoded in two stages on processors to spare.
    JpegPipelinePlan pipeline;
    const JpegOutcome outcome = output_ == JpegOutput::Bgr24 && PlanJpegPipeline(data_, options_.Parts, pipeline)
                                    ? DecodeJpegPipelined(data_, pipeline, rows.data())
                                    : DecodeJpeg(data_, output_, rows.data(), palette, options_);
    if (outcome.Error.Code != 0) {
        failure_ = outcome.Error;
        RaiseJpegError(failure_);
    }
    warning_ = outcome.Warning;
    if (palette.Count > 0)
        bitmap->SetPalette(PaletteOf(palette));
    bitmap_ = std::move(bitmap);
    // Nothing decodes the file again, so its bytes need not stay beside the pixels.
    std::vector<uint8_t>().swap(data_);
}
