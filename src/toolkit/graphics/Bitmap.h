#pragma once
// A device-independent bitmap as the toolkit holds it: size, bits per pixel, palette, the
// header fields read from its file, and pixel rows. Rows are kept top row first in memory,
// each (width * bits + 31) / 32 * 4 bytes long, padding included, whatever order the file
// stored them in; Header().TopDown remembers that order for writing back.
//
// Pixels are shared between bitmaps copied from one another until one of them is written
// (copy on write): ScanLine() on a non-const bitmap gives it rows of its own first.
#include "BmpFormat.h"
#include "Exception.h"
#include "Graphic.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The header fields a bitmap keeps from its file so that saving can write them back.
struct TBitmapHeader {
    bool CoreHeader = false;        // read with the 12-byte core header
    bool TopDown = false;           // stored with a negative height
    uint32_t Compression = 0;       // 0 none, 3 bit fields (RLE is held expanded as 0)
    int32_t XPelsPerMeter = 0;
    int32_t YPelsPerMeter = 0;
    uint32_t ClrUsed = 0;
    uint32_t ClrImportant = 0;
    bool HasMasks = false;          // masks were read (compression 3)
    TChannelMasks Masks{};
    bool operator==(const TBitmapHeader&) const = default;
};

class PixelStore;  // the shared, reference-counted row memory (PixelStore.h)

class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int width, int height, int bitsPerPixel);  // zero-filled, fresh header
    TBitmap(const TBitmap& other);                      // shares the pixels
    TBitmap& operator=(const TBitmap& other);          // shares the pixels
    TBitmap(TBitmap&& other) noexcept;
    TBitmap& operator=(TBitmap&& other) noexcept;
    ~TBitmap() override;

    const char* ClassName() const override { return "TBitmap"; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    const TBitmap* AsBitmap() const override { return this; }

    // Becomes a copy of another graphic: a bitmap shares its pixels, a JPEG picture gives
    // its decoded bitmap; any other kind raises EConvertError with the assignment message.
    void Assign(const TGraphic& source);

    int BitsPerPixel() const { return bitsPerPixel_; }
    // Converts the pixels to 24 bits (blue, green, red), 32 (blue, green, red, 0) or 16 (5-5-5,
    // each channel's top five bits); each pixel keeps its colour, 16- and 32-bit pixels read
    // through their masks scaled so that a full channel is 255. The result has a fresh header
    // except for the core-header form, and keeps the palette, which a source of 8 bits or fewer
    // thus carries into the saved file. No-op at the same depth; any other depth is a
    // programming error (std::invalid_argument).
    void SetBitsPerPixel(int bits);
    // The bitmap SetBitsPerPixel(bits) makes before it converts the rows: this one itself
    // (sharing its rows) at its own depth; otherwise the same size at `bits` with a fresh header
    // (the core-header form kept) and the palette, its rows zero and not yet touched.
    TBitmap ShapeAt(int bits) const;
    // Row y as SetBitsPerPixel(bits) converts it, written to `out`, a row of that depth (its
    // padding is not written).
    void ConvertRow(int y, int bits, uint8_t* out) const;

    int RowSize() const { return RowSizeFor(width_, bitsPerPixel_); }
    static int RowSizeFor(int width, int bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

    // Pixel memory is capped at 1 GiB (and rows at what an int can index); a larger picture
    // fails the way the system does when memory runs out (EOSError, error 8), as
    // EPictureTooLarge.
    static constexpr int64_t MaxPixelBytes = int64_t{1} << 30;
    static bool FitsInMemory(int64_t width, int64_t height, int bitsPerPixel);

    // Row y, 0 being the top row. The non-const form gives the bitmap pixels of its own first.
    uint8_t* ScanLine(int y);
    const uint8_t* ScanLine(int y) const;
    // Rewrites every row from its current content in one pass, top row first:
    // fn(source row, destination row). When the pixels are shared with another bitmap the
    // destination is fresh memory (its padding bytes already copied from the source row) and
    // nothing is copied beforehand; otherwise source and destination are the same row.
    void RewriteRows(const std::function<void(const uint8_t* source, uint8_t* destination)>& fn);
    // True when this bitmap and the other hold the very same row memory.
    bool SharesPixelsWith(const TBitmap& other) const;
    // Identifies the row memory: equal ids mean the same rows, and no later rows ever get an
    // id used before (0 when there are none). Lets a viewer key a cache without keeping the
    // rows alive.
    uint64_t PixelsId() const;

    const std::vector<TRGBQuad>& Palette() const { return palette_; }
    void SetPalette(std::vector<TRGBQuad> palette) { palette_ = std::move(palette); }
    const TBitmapHeader& Header() const { return header_; }
    TBitmapHeader& Header() { return header_; }

private:
    int width_ = 0;
    int height_ = 0;
    int bitsPerPixel_ = 24;
    std::vector<TRGBQuad> palette_;
    TBitmapHeader header_;
    std::shared_ptr<PixelStore> pixels_;
};

// A picture larger than TBitmap::MaxPixelBytes allows: the window says it as memory that cannot
// be had (the message of ENotEnoughMemory), a command may name the bound.
class EPictureTooLarge : public ENotEnoughMemory {
    using ENotEnoughMemory::ENotEnoughMemory;
};

// Raises EPictureTooLarge.
[[noreturn]] void RaisePictureTooLarge();
