#include "BmpWriter.h"

#include "HugePages.h"
#include "LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t BitFields = uint32_t(BmpCompression::BitFields);

// What the file will hold, worked out once before any byte is written.
struct Layout {
    bool core = false;
    bool masks = false;
    size_t tableEntries = 0;
    uint32_t headerSize = 0;
    uint32_t pixelOffset = 0;
    uint32_t pixelBytes = 0;
};

// The core form needs a size that fits its 16-bit fields; a larger picture (which no core
// file can have produced) is written with the info header instead.
Layout LayoutOf(const TBitmap& bitmap)
{
    const TBitmapHeader& header = bitmap.Header();
    const int bits = bitmap.BitsPerPixel();
    Layout layout;
    layout.core = header.CoreHeader && bitmap.Width() <= 0xFFFF && bitmap.Height() <= 0xFFFF;
    layout.masks = !layout.core && (bits == 16 || bits == 32) && header.Compression == BitFields;
    layout.tableEntries = std::min(bitmap.Palette().size(), size_t{BmpMaxPaletteEntries});
    layout.headerSize = layout.core ? BmpCoreHeaderSize : BmpInfoHeaderSize;
    const uint32_t entrySize = layout.core ? 3 : 4;
    layout.pixelOffset = BmpFileHeaderSize + layout.headerSize + (layout.masks ? BmpMaskBytes : 0) +
                         uint32_t(layout.tableEntries) * entrySize;
    layout.pixelBytes = uint32_t(bitmap.RowSize()) * uint32_t(bitmap.Height());
    return layout;
}

void PutFileHeader(std::vector<uint8_t>& out, const Layout& layout)
{
    out.push_back('B');
    out.push_back('M');
    PutU32(out, layout.pixelOffset + layout.pixelBytes);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU32(out, layout.pixelOffset);
}

void PutCoreHeader(std::vector<uint8_t>& out, const TBitmap& bitmap)
{
    PutU32(out, BmpCoreHeaderSize);
    PutU16(out, uint16_t(bitmap.Width()));
    PutU16(out, uint16_t(bitmap.Height()));
    PutU16(out, 1);
    PutU16(out, uint16_t(bitmap.BitsPerPixel()));
}

void PutInfoHeader(std::vector<uint8_t>& out, const TBitmap& bitmap, const Layout& layout)
{
    const TBitmapHeader& header = bitmap.Header();
    PutU32(out, BmpInfoHeaderSize);
    PutU32(out, uint32_t(bitmap.Width()));
    PutU32(out, uint32_t(header.TopDown ? -bitmap.Height() : bitmap.Height()));
    PutU16(out, 1);
    PutU16(out, uint16_t(bitmap.BitsPerPixel()));
    PutU32(out, layout.masks ? BitFields : 0);
    PutU32(out, layout.pixelBytes);
    PutU32(out, uint32_t(header.XPelsPerMeter));
    PutU32(out, uint32_t(header.YPelsPerMeter));
    PutU32(out, layout.tableEntries > 0 ? uint32_t(layout.tableEntries) : header.ClrUsed);
    PutU32(out, header.ClrImportant);
}

void PutMasks(std::vector<uint8_t>& out, const TBitmap& bitmap)
{
    const TBitmapHeader& header = bitmap.Header();
    const TChannelMasks masks = header.HasMasks ? header.Masks : DefaultMasks(bitmap.BitsPerPixel());
    for (uint32_t mask : masks)
        PutU32(out, mask);
}

void PutTable(std::vector<uint8_t>& out, const TBitmap& bitmap, const Layout& layout)
{
    for (size_t i = 0; i < layout.tableEntries; ++i) {
        const TRGBQuad& c = bitmap.Palette()[i];
        out.push_back(c.Blue);
        out.push_back(c.Green);
        out.push_back(c.Red);
        if (!layout.core)
            out.push_back(0);
    }
}

// The picture row stored i-th in the file: the bottom row first unless the picture was read
// top-down (the core header cannot say so).
int StoredRow(const TBitmap& bitmap, const Layout& layout, int i)
{
    const bool topDown = !layout.core && bitmap.Header().TopDown;
    return topDown ? i : bitmap.Height() - 1 - i;
}

// The bytes of a row that hold pixels; the rest of the row (at most 3 bytes) is written as
// zeros whatever the row memory holds there.
size_t UsedRowBytes(const TBitmap& bitmap)
{
    return (size_t(bitmap.Width()) * size_t(bitmap.BitsPerPixel()) + 7) / 8;
}

void PutRows(std::vector<uint8_t>& out, const TBitmap& bitmap, const Layout& layout)
{
    const size_t rowSize = size_t(bitmap.RowSize());
    const size_t used = UsedRowBytes(bitmap);
    size_t at = out.size();
    out.resize(at + rowSize * size_t(bitmap.Height()), 0);
    for (int i = 0; i < bitmap.Height(); ++i, at += rowSize)
        std::memcpy(out.data() + at, bitmap.ScanLine(StoredRow(bitmap, layout, i)), used);
}

// Everything before the pixel data.
void PutHeaders(std::vector<uint8_t>& out, const TBitmap& bitmap, const Layout& layout)
{
    PutFileHeader(out, layout);
    if (layout.core)
        PutCoreHeader(out, bitmap);
    else
        PutInfoHeader(out, bitmap, layout);
    if (layout.masks)
        PutMasks(out, bitmap);
    PutTable(out, bitmap, layout);
}

}  // namespace

std::vector<uint8_t> WriteBmp(const TBitmap& bitmap)
{
    std::vector<uint8_t> bytes;
    if (bitmap.Empty())
        return bytes;
    const Layout layout = LayoutOf(bitmap);
    bytes.reserve(size_t(layout.pixelOffset) + layout.pixelBytes);
    AdviseHugePages(bytes.data(), bytes.capacity());
    PutHeaders(bytes, bitmap, layout);
    PutRows(bytes, bitmap, layout);
    return bytes;
}

void WriteBmp(const TBitmap& bitmap, const FileSink& write)
{
    if (bitmap.Empty())
        return;
    static constexpr uint8_t Zeros[3] = {};
    const Layout layout = LayoutOf(bitmap);
    std::vector<uint8_t> headers;
    PutHeaders(headers, bitmap, layout);
    const size_t used = UsedRowBytes(bitmap);
    const size_t padding = size_t(bitmap.RowSize()) - used;
    std::vector<std::span<const uint8_t>> pieces{headers};
    pieces.reserve(1 + size_t(bitmap.Height()) * (padding > 0 ? 2 : 1));
    for (int i = 0; i < bitmap.Height(); ++i) {
        pieces.emplace_back(bitmap.ScanLine(StoredRow(bitmap, layout, i)), used);
        if (padding > 0)
            pieces.emplace_back(Zeros, padding);
    }
    write(pieces);
}

void SaveBmpFile(const TBitmap& bitmap, const std::string& path)
{
    StreamFileAtomically(path, [&bitmap](const FileSink& sink) { WriteBmp(bitmap, sink); });
}
