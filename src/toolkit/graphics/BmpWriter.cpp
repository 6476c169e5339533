#include "BmpWriter.h"

#include "HugePages.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t FileHeaderSize = 14;
constexpr uint32_t InfoHeaderSize = 40;
constexpr uint32_t CoreHeaderSize = 12;
constexpr uint32_t MaskBytes = 12;
constexpr uint32_t BitFields = 3;
constexpr size_t MaxTableEntries = 256;

class LittleEndian {
public:
    explicit LittleEndian(std::vector<uint8_t>& out) : out_(out) {}
    void U8(uint8_t v) { out_.push_back(v); }
    void U16(uint16_t v) { U8(uint8_t(v)); U8(uint8_t(v >> 8)); }
    void U32(uint32_t v) { U16(uint16_t(v)); U16(uint16_t(v >> 16)); }

private:
    std::vector<uint8_t>& out_;
};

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
    layout.tableEntries = std::min(bitmap.Palette().size(), MaxTableEntries);
    layout.headerSize = layout.core ? CoreHeaderSize : InfoHeaderSize;
    const uint32_t entrySize = layout.core ? 3 : 4;
    layout.pixelOffset = FileHeaderSize + layout.headerSize + (layout.masks ? MaskBytes : 0) +
                         uint32_t(layout.tableEntries) * entrySize;
    layout.pixelBytes = uint32_t(bitmap.RowSize()) * uint32_t(bitmap.Height());
    return layout;
}

void PutFileHeader(LittleEndian& out, const Layout& layout)
{
    out.U8('B');
    out.U8('M');
    out.U32(layout.pixelOffset + layout.pixelBytes);
    out.U16(0);
    out.U16(0);
    out.U32(layout.pixelOffset);
}

void PutCoreHeader(LittleEndian& out, const TBitmap& bitmap)
{
    out.U32(CoreHeaderSize);
    out.U16(uint16_t(bitmap.Width()));
    out.U16(uint16_t(bitmap.Height()));
    out.U16(1);
    out.U16(uint16_t(bitmap.BitsPerPixel()));
}

void PutInfoHeader(LittleEndian& out, const TBitmap& bitmap, const Layout& layout)
{
    const TBitmapHeader& header = bitmap.Header();
    out.U32(InfoHeaderSize);
    out.U32(uint32_t(bitmap.Width()));
    out.U32(uint32_t(header.TopDown ? -bitmap.Height() : bitmap.Height()));
    out.U16(1);
    out.U16(uint16_t(bitmap.BitsPerPixel()));
    out.U32(layout.masks ? BitFields : 0);
    out.U32(layout.pixelBytes);
    out.U32(uint32_t(header.XPelsPerMeter));
    out.U32(uint32_t(header.YPelsPerMeter));
    out.U32(layout.tableEntries > 0 ? uint32_t(layout.tableEntries) : header.ClrUsed);
    out.U32(header.ClrImportant);
}

void PutMasks(LittleEndian& out, const TBitmap& bitmap)
{
    const TBitmapHeader& header = bitmap.Header();
    std::array<uint32_t, 3> masks = header.Masks;
    if (!header.HasMasks)
        masks = bitmap.BitsPerPixel() == 16 ? std::array<uint32_t, 3>{0xF800, 0x07E0, 0x001F}
                                            : std::array<uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
    for (uint32_t mask : masks)
        out.U32(mask);
}

void PutTable(LittleEndian& out, const TBitmap& bitmap, const Layout& layout)
{
    for (size_t i = 0; i < layout.tableEntries; ++i) {
        const TRGBQuad& c = bitmap.Palette()[i];
        out.U8(c.Blue);
        out.U8(c.Green);
        out.U8(c.Red);
        if (!layout.core)
            out.U8(0);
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
void PutHeaders(std::vector<uint8_t>& bytes, const TBitmap& bitmap, const Layout& layout)
{
    LittleEndian out(bytes);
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
