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
// The streamed file is handed out in pieces of about this size: large enough that each write
// call moves a lot, small enough to stay in the processor's cache.
constexpr size_t PieceBytes = size_t{1} << 20;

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

// Rows first .. first + count - 1 of the file's pixel data: the file stores the bottom row first
// unless the picture was read top-down (the core header cannot say so); the bytes past the last
// pixel of each row are written as zeros whatever the row memory holds there.
void PutRows(std::vector<uint8_t>& out, const TBitmap& bitmap, const Layout& layout, int first, int count)
{
    const bool topDown = !layout.core && bitmap.Header().TopDown;
    const size_t rowSize = size_t(bitmap.RowSize());
    const size_t used = (size_t(bitmap.Width()) * size_t(bitmap.BitsPerPixel()) + 7) / 8;
    const int height = bitmap.Height();
    size_t at = out.size();
    out.resize(at + rowSize * size_t(count), 0);
    for (int i = first; i < first + count; ++i, at += rowSize)
        std::memcpy(out.data() + at, bitmap.ScanLine(topDown ? i : height - 1 - i), used);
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
    PutRows(bytes, bitmap, layout, 0, bitmap.Height());
    return bytes;
}

void WriteBmp(const TBitmap& bitmap, const FileSink& write)
{
    if (bitmap.Empty())
        return;
    const Layout layout = LayoutOf(bitmap);
    std::vector<uint8_t> piece;
    piece.reserve(PieceBytes + layout.pixelOffset);
    PutHeaders(piece, bitmap, layout);
    const int rowsPerPiece = int(std::max<size_t>(1, PieceBytes / size_t(bitmap.RowSize())));
    for (int first = 0; first < bitmap.Height(); first += rowsPerPiece) {
        PutRows(piece, bitmap, layout, first, std::min(rowsPerPiece, bitmap.Height() - first));
        write(piece);
        piece.clear();
    }
}
