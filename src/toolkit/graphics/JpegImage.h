#pragma once
// A JPEG picture: keeps the whole file and its header facts when read, and decodes the
// pixels once, at the first request for its bitmap, with fixed settings (full size,
// accurate integer IDCT, fancy upsampling, block smoothing). Colour files become 24-bit
// blue-green-red rows, or 8 bits with 236 quantized colours on a screen of 8 bits or fewer;
// grey files become 8 bits with 236 dithered grey levels.
#include "Bitmap.h"
#include "JpegDecoder.h"

#include <memory>
#include <vector>

// How many leading bytes of a JPEG file the decoder can need, judged from the file's first
// bytes: when the headers lie within them, those bytes and the most entropy-coded data a
// picture of that size can have; when they do not, every byte (UINT64_MAX). A head that does
// not start a JPEG needs nothing beyond itself.
uint64_t JpegBytesNeeded(std::span<const uint8_t> head);

// The file's bytes for a 24-bit bitmap (quality 1..100), through JpegCompressor. Raises EJPEG
// with the library's message code when it fails; an empty bitmap gives no bytes.
std::vector<uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality);

class TJPEGImage : public TGraphic {
public:
    const char* ClassName() const override { return "TJPEGImage"; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // Keeps the bytes and parses the headers up to the first scan; the pixels will be made
    // for a screen of the given depth. Raises EJPEG with the library's message code when
    // they are not a JPEG the library accepts, EOSError when the picture is too large. No
    // bytes at all read without error and fail at decoding.
    void LoadFromBytes(std::span<const uint8_t> bytes, int screenBitsPerPixel);
    // The same, keeping the given bytes instead of a copy of them.
    void LoadFromBytes(std::vector<uint8_t>&& bytes, int screenBitsPerPixel);
    // How many threads may share the decoding (see JpegDecodeOptions and PlanJpegPipeline):
    // 0, the default, for one per processor; 1 where other pictures wait to use the other
    // processors. Takes effect at the next decoding.
    void SetDecodeParts(int parts) { options_.Parts = parts; }
    // The file's bytes until the picture is decoded, and how its pixels come out of the decoder.
    std::span<const uint8_t> Bytes() const { return data_; }
    JpegOutput Output() const { return output_; }
    // The decoded bitmap, decoded at the first call and kept. A decoding failure raises
    // EJPEG, and so does every later call: a failed picture never yields a partial bitmap.
    const TBitmap* AsBitmap() const override;
    // The first warning of the decoding (damaged or cut-short data, filled in as the decoder
    // fills it); Code 0 when there was none or the picture is not decoded yet.
    const JpegMessage& Warning() const { return warning_; }

private:
    void Decode() const;

    mutable std::vector<uint8_t> data_;  // the file, until it is decoded
    int width_ = 0;
    int height_ = 0;
    JpegOutput output_ = JpegOutput::Bgr24;
    JpegDecodeOptions options_;
    mutable std::unique_ptr<TBitmap> bitmap_;
    mutable JpegMessage failure_;  // of a failed decoding
    mutable JpegMessage warning_;
};
