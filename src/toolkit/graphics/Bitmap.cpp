/*
 * Holds a bitmap's pixel rows in a PixelStore that copies of the bitmap share. Writers (the
 * non-const ScanLine and RewriteRows) move to rows of their own before they write, so no other
 * bitmap sees the change. The constructor refuses bad depths and sizes over the memory cap up
 * front. A depth change builds the target with ShapeAt and fills it row by row with ConvertRow,
 * which expands through ExpandRow.
 */
#include "Bitmap.h"

#include "Exception.h"
#include "Format.h"
#include "Messages.h"
#include "PixelFormat.h"
#include "PixelStore.h"

#include <climits>
#include <cstring>
#include <stdexcept>
#include <utility>

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, int bitsPerPixel)
    : width_(width), height_(height), bitsPerPixel_(bitsPerPixel)
{
    if (width < 0 || height < 0 || !IsBmpDepth(uint32_t(bitsPerPixel)))
        throw std::invalid_argument("TBitmap: negative size or unsupported depth");
    if (!FitsInMemory(width, height, bitsPerPixel))
        RaisePictureTooLarge();
    // A zero width or height leaves pixels_ empty: ScanLine then throws for every row and
    // RewriteRows does nothing.
    if (width > 0 && height > 0)
        pixels_ = std::make_shared<PixelStore>(size_t(RowSize()) * size_t(height));
}

TBitmap::TBitmap(const TBitmap& other) = default;
TBitmap& TBitmap::operator=(const TBitmap& other) = default;
TBitmap::TBitmap(TBitmap&& other) noexcept = default;
TBitmap& TBitmap::operator=(TBitmap&& other) noexcept = default;
TBitmap::~TBitmap() = default;

void RaisePictureTooLarge()
{
    throw EPictureTooLarge(Format(Msg::OSError, {"8", Msg::NotEnoughMemoryText}));
}

bool TBitmap::FitsInMemory(int64_t width, int64_t height, int bitsPerPixel)
{
    if (width < 0 || height < 0 || bitsPerPixel <= 0 || bitsPerPixel > 32)
        return false;
    // Example: width 100 at 24 bits is 2400 bits, and (2400 + 31) / 32 * 4 gives a 300-byte row.
    // The INT_MAX - 31 bound keeps RowSizeFor's int arithmetic from overflowing.
    const int64_t bits = width * bitsPerPixel;  // < 2^37: no overflow
    if (bits > INT_MAX - 31)
        return false;
    const int64_t rowSize = (bits + 31) / 32 * 4;
    // Dividing the cap by height, rather than multiplying rowSize by it, cannot overflow; a height
    // of 0 needs no memory.
    return height == 0 || rowSize <= MaxPixelBytes / height;
}

void TBitmap::Assign(const TGraphic& source)
{
    const TBitmap* bitmap = source.AsBitmap();
    if (bitmap == nullptr)
        throw EConvertError(Format(Msg::AssignError, {source.ClassName(), ClassName()}));
    *this = *bitmap;
}

const uint8_t* TBitmap::ScanLine(int y) const
{
    if (y < 0 || y >= height_ || !pixels_)
        throw std::out_of_range("TBitmap::ScanLine: row out of range");
    return pixels_->Data() + size_t(y) * size_t(RowSize());
}

uint8_t* TBitmap::ScanLine(int y)
{
    const uint8_t* row = std::as_const(*this).ScanLine(y);  // checks the range first
    // A use count of 1 means no other bitmap holds these rows, so the row is written in place;
    // otherwise the store is replaced by its clone first.
    if (pixels_.use_count() == 1)
        return const_cast<uint8_t*>(row);
    pixels_ = pixels_->Clone();
    return pixels_->Data() + size_t(y) * size_t(RowSize());
}

void TBitmap::RewriteRows(const std::function<void(const uint8_t*, uint8_t*)>& fn)
{
    if (!pixels_)
        return;
    const size_t rowSize = size_t(RowSize());
    if (pixels_.use_count() == 1) {
        for (int y = 0; y < height_; ++y) {
            uint8_t* row = pixels_->Data() + size_t(y) * rowSize;
            fn(row, row);
        }
        return;
    }
    // Shared: write into fresh memory and leave the other bitmap's rows alone.
    auto fresh = std::make_shared<PixelStore>(pixels_->Size());
    // The bytes that hold pixels; fn must write them, since only the padding past them is copied.
    // Example: width 3 at 4 bits uses (12 + 7) / 8 = 2 bytes of a 4-byte row.
    const size_t used = (size_t(width_) * size_t(bitsPerPixel_) + 7) / 8;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* source = pixels_->Data() + size_t(y) * rowSize;
        uint8_t* destination = fresh->Data() + size_t(y) * rowSize;
        std::memcpy(destination + used, source + used, rowSize - used);
        fn(source, destination);
    }
    pixels_ = std::move(fresh);
}

bool TBitmap::SharesPixelsWith(const TBitmap& other) const
{
    return pixels_ != nullptr && pixels_ == other.pixels_;
}

uint64_t TBitmap::PixelsId() const
{
    return pixels_ ? pixels_->Id() : 0;
}

void TBitmap::SetBitsPerPixel(int bits)
{
    if (bits == bitsPerPixel_)
        return;
    TBitmap converted = ShapeAt(bits);
    // The width check matters because a zero-width bitmap has no rows, and ScanLine would throw.
    for (int y = 0; y < height_ && width_ > 0; ++y)
        ConvertRow(y, bits, converted.ScanLine(y));
    *this = std::move(converted);
}

TBitmap TBitmap::ShapeAt(int bits) const
{
    if (bits == bitsPerPixel_)
        return *this;
    if (bits != 16 && bits != 24 && bits != 32)
        throw std::invalid_argument("TBitmap: only 16, 24 and 32 bits are made");
    // A new bitmap with a fresh header; the palette and the core-header form stay.
    TBitmap shape(width_, height_, bits);
    shape.palette_ = palette_;
    shape.header_.CoreHeader = header_.CoreHeader;
    return shape;
}

void TBitmap::ConvertRow(int y, int bits, uint8_t* out) const
{
    if (bits == bitsPerPixel_) {
        // Only the pixel bytes are copied, so the padding of out is left as it was.
        std::memcpy(out, ScanLine(y), (size_t(width_) * size_t(bits) + 7) / 8);
        return;
    }
    // Masks read from the file (compression 3) win; otherwise the source depth's default 5-5-5 or
    // 8-8-8 masks apply.
    const TChannelMasks masks = header_.HasMasks ? header_.Masks : DefaultMasks(bitsPerPixel_);
    ExpandRow(ScanLine(y), bitsPerPixel_, palette_, masks, width_, out, bits / 8);
}
