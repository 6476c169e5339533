/*
 * Turns a bitmap into bitmap-file bytes. LayoutOf sizes every part first, and the Put functions
 * fill the headers, masks and colour table into one buffer, which BmpFilePlan keeps together with
 * the row geometry. The in-memory WriteBmp copies each row into a zero-filled buffer at its
 * RowOffset. The streaming WriteBmp instead hands spans to a sink in file order: the headers, then
 * each row followed by its padding. An empty bitmap leaves the plan with no headers and a zero
 * file size.
 */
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
    // A picture read with a core header but 70000 pixels wide fails the 0xFFFF test, so it is
    // written with the info header and 4-byte table entries.
    layout.core = header.CoreHeader && bitmap.Width() <= 0xFFFF && bitmap.Height() <= 0xFFFF;
    // Masks are written only for 16- and 32-bit pictures whose kept header says BitFields; any
    // other compression is written as 0, uncompressed.
    layout.masks = !layout.core && (bits == 16 || bits == 32) && header.Compression == BitFields;
    // Palette entries beyond BmpMaxPaletteEntries are dropped from the file.
    layout.tableEntries = std::min(bitmap.Palette().size(), size_t{BmpMaxPaletteEntries});
    layout.headerSize = layout.core ? BmpCoreHeaderSize : BmpInfoHeaderSize;
    const uint32_t entrySize = layout.core ? 3 : 4;
    // For example, 256 table entries add 768 bytes after a core header, or 1024 after an info
    // header, plus the masks when they are written.
    layout.pixelOffset = BmpFileHeaderSize + layout.headerSize + (layout.masks ? BmpMaskBytes : 0) +
                         uint32_t(layout.tableEntries) * entrySize;
    // RowSize already includes each row's padding, so this product is the pixel data's full length
    // in the file.
    layout.pixelBytes = uint32_t(bitmap.RowSize()) * uint32_t(bitmap.Height());
    return layout;
}

// The headers' fields go to their places in `out`, which holds both headers zeroed.
void PutFileHeader(std::vector<uint8_t>& out, const Layout& layout)
{
    out[0] = 'B';
    out[1] = 'M';
    // WriteU32 writes at fixed field positions, so `out` must already be sized and zeroed, as
    // PutHeaders does.
    WriteU32(out, BmpFileField::FileSize, layout.pixelOffset + layout.pixelBytes);
    WriteU32(out, BmpFileField::PixelOffset, layout.pixelOffset);
    WriteU32(out, BmpFileField::HeaderSize, layout.headerSize);
}

void PutCoreHeader(std::vector<uint8_t>& out, const TBitmap& bitmap)
{
    // The 16-bit casts lose nothing, because LayoutOf chose the core form only for sides up to
    // 0xFFFF.
    WriteU16(out, BmpCoreField::Width, uint16_t(bitmap.Width()));
    WriteU16(out, BmpCoreField::Height, uint16_t(bitmap.Height()));
    WriteU16(out, BmpCoreField::Planes, 1);
    WriteU16(out, BmpCoreField::BitsPerPixel, uint16_t(bitmap.BitsPerPixel()));
}

void PutInfoHeader(std::vector<uint8_t>& out, const TBitmap& bitmap, const Layout& layout)
{
    const TBitmapHeader& header = bitmap.Header();
    WriteU32(out, BmpInfoField::Width, uint32_t(bitmap.Width()));
    // A negative stored height marks the rows as top-down, matching the order RowStoredAt gives
    // them.
    WriteU32(out, BmpInfoField::Height, uint32_t(header.TopDown ? -bitmap.Height() : bitmap.Height()));
    WriteU16(out, BmpInfoField::Planes, 1);
    WriteU16(out, BmpInfoField::BitsPerPixel, uint16_t(bitmap.BitsPerPixel()));
    WriteU32(out, BmpInfoField::Compression, layout.masks ? BitFields : 0);
    WriteU32(out, BmpInfoField::ImageSize, layout.pixelBytes);
    WriteU32(out, BmpInfoField::XPelsPerMeter, uint32_t(header.XPelsPerMeter));
    WriteU32(out, BmpInfoField::YPelsPerMeter, uint32_t(header.YPelsPerMeter));
    // When a table is written, its entry count replaces the kept ClrUsed.
    WriteU32(out, BmpInfoField::ClrUsed, layout.tableEntries > 0 ? uint32_t(layout.tableEntries) : header.ClrUsed);
    WriteU32(out, BmpInfoField::ClrImportant, header.ClrImportant);
}

void PutMasks(std::vector<uint8_t>& out, const TBitmap& bitmap)
{
    const TBitmapHeader& header = bitmap.Header();
    // The masks read from the file are kept; a picture without them gets the defaults for its
    // depth.
    const TChannelMasks masks = header.HasMasks ? header.Masks : DefaultMasks(bitmap.BitsPerPixel());
    // PutU32 appends, so the masks land right after the zeroed headers and before the table.
    for (uint32_t mask : masks)
        PutU32(out, mask);
}

void PutTable(std::vector<uint8_t>& out, const TBitmap& bitmap, const Layout& layout)
{
    // Entries are blue, green, red; info-header entries add a zero fourth byte.
    for (size_t i = 0; i < layout.tableEntries; ++i) {
        const TRGBQuad& c = bitmap.Palette()[i];
        out.push_back(c.Blue);
        out.push_back(c.Green);
        out.push_back(c.Red);
        if (!layout.core)
            out.push_back(0);
    }
}

// Everything before the pixel data.
void PutHeaders(std::vector<uint8_t>& out, const TBitmap& bitmap, const Layout& layout)
{
    // Zero-filling leaves every field not set below as 0; the masks and the table are appended
    // after it.
    out.assign(BmpFileHeaderSize + layout.headerSize, 0);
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

BmpFilePlan::BmpFilePlan(const TBitmap& bitmap)
{
    // An empty bitmap leaves every member at its zero default.
    if (bitmap.Empty())
        return;
    const Layout layout = LayoutOf(bitmap);
    PutHeaders(headers_, bitmap, layout);
    fileSize_ = uint64_t{layout.pixelOffset} + layout.pixelBytes;
    rowSize_ = size_t(bitmap.RowSize());
    // For example, a width of 10 at 4 bits is 40 bits, or 5 bytes; the rest of RowSize is padding.
    usedRowBytes_ = (size_t(bitmap.Width()) * size_t(bitmap.BitsPerPixel()) + 7) / 8;
    height_ = bitmap.Height();
    topDown_ = !layout.core && bitmap.Header().TopDown;  // the core header cannot say so
}

std::vector<uint8_t> WriteBmp(const TBitmap& bitmap)
{
    const BmpFilePlan plan(bitmap);
    std::vector<uint8_t> bytes;
    bytes.reserve(plan.FileSize());
    // The advice is given after reserve, so it covers the buffer that assign and resize then fill
    // in place.
    AdviseHugePages(bytes.data(), bytes.capacity());
    bytes.assign(plan.Headers().begin(), plan.Headers().end());
    // Resizing zero-fills the pixel area, so the padding at the end of each row stays zero.
    bytes.resize(plan.FileSize(), 0);
    for (int y = 0; y < bitmap.Height(); ++y)
        std::memcpy(bytes.data() + plan.RowOffset(y), bitmap.ScanLine(y), plan.UsedRowBytes());
    return bytes;
}

void WriteBmp(const TBitmap& bitmap, const FileSink& write)
{
    if (bitmap.Empty())
        return;
    // Padding is at most 3 bytes, so these zeros serve every row.
    static constexpr uint8_t Zeros[3] = {};
    // A thousand rows a call: the list of pieces stays small however many rows there are.
    constexpr int RowsPerCall = 1024;
    const BmpFilePlan plan(bitmap);
    const size_t padding = plan.RowSize() - plan.UsedRowBytes();
    std::vector<std::span<const uint8_t>> pieces{plan.Headers()};
    pieces.reserve(1 + RowsPerCall * 2);
    for (int i = 0; i < bitmap.Height(); ++i) {
        pieces.emplace_back(bitmap.ScanLine(plan.RowStoredAt(i)), plan.UsedRowBytes());
        if (padding > 0)
            pieces.emplace_back(Zeros, padding);
        // With 2500 rows, write is called after rows 1024, 2048 and 2500; only the first call
        // carries the headers.
        if ((i + 1) % RowsPerCall == 0 || i + 1 == bitmap.Height()) {
            write(pieces);
            // clear keeps the reserved capacity for the next group of rows.
            pieces.clear();
        }
    }
}

void WriteBmp(const TBitmap& bitmap, const OutputPath& path, FlushPolicy flush)
{
    StreamFileWhole(path, [&bitmap](const FileSink& sink) { WriteBmp(bitmap, sink); }, flush);
}
