#include "BmpReader.h"

#include "Exception.h"
#include "Format.h"
#include "LittleEndian.h"
#include "Messages.h"

#include <algorithm>
#include <cstring>

namespace {

using Bytes = std::span<const uint8_t>;

[[noreturn]] void ThrowShort() { throw EReadError(Msg::ReadError); }
// A cause of an invalid bitmap, as the text it is: scripts/update-translations collects the
// texts given to Cause and ThrowInvalid for the command to translate.
constexpr const char* Cause(const char* text) { return text; }

[[noreturn]] void ThrowInvalid(const char* cause) { throw EInvalidGraphic(Msg::InvalidBitmap, cause); }

// Raises EReadError unless bytes [at, at + count) lie inside the file.
void Need(Bytes bytes, uint64_t at, uint64_t count)
{
    if (at > bytes.size() || count > bytes.size() - at)
        ThrowShort();
}

void ParseCoreHeader(Bytes b, BmpHeaders& headers)
{
    headers.width = ReadU16(b, BmpCoreField::Width);
    headers.height = ReadU16(b, BmpCoreField::Height);
    if (ReadU16(b, BmpCoreField::Planes) != 1)
        ThrowInvalid("the header gives a plane count other than 1");
    headers.bitsPerPixel = ReadU16(b, BmpCoreField::BitsPerPixel);
}

void ParseInfoHeader(Bytes b, BmpHeaders& headers)
{
    headers.width = ReadI32(b, BmpInfoField::Width);
    headers.height = ReadI32(b, BmpInfoField::Height);
    if (ReadU16(b, BmpInfoField::Planes) != 1)
        ThrowInvalid("the header gives a plane count other than 1");
    headers.bitsPerPixel = ReadU16(b, BmpInfoField::BitsPerPixel);
    headers.compression = ReadU32(b, BmpInfoField::Compression);
    headers.kept.XPelsPerMeter = ReadI32(b, BmpInfoField::XPelsPerMeter);
    headers.kept.YPelsPerMeter = ReadI32(b, BmpInfoField::YPelsPerMeter);
    headers.kept.ClrUsed = ReadU32(b, BmpInfoField::ClrUsed);
    headers.kept.ClrImportant = ReadU32(b, BmpInfoField::ClrImportant);
}

// Bit-field masks follow a 40-byte header and sit inside the longer ones.
size_t ParseMasks(Bytes b, BmpHeaders& headers, size_t offset)
{
    if (headers.core() || headers.compression != uint32_t(BmpCompression::BitFields))
        return offset;
    size_t at = BmpFileHeaderSize + BmpInfoHeaderSize;
    if (headers.headerSize < BmpInfoHeaderWithMasksSize) {
        Need(b, offset, BmpMaskBytes);
        at = offset;
        offset += BmpMaskBytes;
    }
    headers.kept.Compression = headers.compression;
    headers.kept.HasMasks = true;
    headers.kept.Masks = {ReadU32(b, at), ReadU32(b, at + 4), ReadU32(b, at + 8)};
    return offset;
}

// The header's used-colour count, or, when it has none (always so for the core header), 2, 16
// or 256 entries for 1, 4 or 8 bits and none for more. A depth no bitmap has has no table to
// look for: the verdict refuses it.
size_t TableEntries(const BmpHeaders& headers)
{
    if (!IsBmpDepth(headers.bitsPerPixel))
        return 0;
    const size_t implied = headers.bitsPerPixel <= 8 ? size_t{1} << headers.bitsPerPixel : 0;
    return headers.core() || headers.kept.ClrUsed == 0 ? implied : headers.kept.ClrUsed;
}

size_t EntrySize(const BmpHeaders& headers) { return headers.core() ? 3 : 4; }

std::vector<TRGBQuad> ReadPalette(Bytes b, const BmpHeaders& headers)
{
    std::vector<TRGBQuad> palette(std::min(headers.tableEntries, size_t{BmpMaxPaletteEntries}));
    for (size_t i = 0; i < palette.size(); ++i) {
        const uint8_t* entry = b.data() + headers.tableOffset + i * EntrySize(headers);
        palette[i] = {entry[0], entry[1], entry[2], 0};
    }
    return palette;
}

// Where the pixel data lies in a file of `size` bytes: where the file header says, unless that
// points into the headers or past the end; then right after the colour table. It runs to the
// end of the file.
struct Extent {
    uint64_t offset = 0;
    uint64_t size = 0;
};

Extent PixelData(const BmpHeaders& headers, uint64_t size)
{
    const uint64_t tableEnd = headers.tableOffset + headers.tableEntries * EntrySize(headers);
    const bool offsetUsable = headers.pixelOffset >= headers.tableOffset && headers.pixelOffset <= size;
    const uint64_t offset = offsetUsable ? headers.pixelOffset : tableEnd;
    return {offset, size - offset};
}

// Uncompressed rows, stored one after another, each as long as the bitmap's: read a piece of
// rows at a time and each row copied to its place, as far as the data goes; missing rows and
// bytes stay zero. Returns the warning when they end early.
std::string DecodeRows(const BmpBytesAt& read, Extent data, TBitmap& bitmap, bool topDown)
{
    constexpr size_t PieceBytes = size_t{1} << 20;
    const size_t rowSize = size_t(bitmap.RowSize());
    const int height = bitmap.Height();
    const int pieceRows = int(std::clamp<size_t>(PieceBytes / rowSize, 1, size_t(height)));
    std::vector<uint8_t> piece(size_t(pieceRows) * rowSize);
    uint64_t got = 0;
    // Each piece but the last is whole: the rows go on while the data does.
    for (int i = 0; i < height && got == uint64_t(i) * rowSize; i += pieceRows) {
        const uint64_t wanted = std::min<uint64_t>(uint64_t(std::min(pieceRows, height - i)) * rowSize, data.size - got);
        const size_t n = read(data.offset + got, std::span(piece).first(size_t(wanted)));
        for (size_t at = 0; at < n; at += rowSize) {
            const int row = i + int(at / rowSize);
            std::memcpy(bitmap.ScanLine(topDown ? row : height - 1 - row), piece.data() + at, std::min(rowSize, n - at));
        }
        got += n;
    }
    if (got / rowSize >= uint64_t(height))
        return {};
    return Format(Msg::BitmapRowsEnd, {std::to_string(got / rowSize), std::to_string(height)});
}

void PutIndex(uint8_t* row, int x, int bits, unsigned value)
{
    if (bits == 8) {
        row[x] = uint8_t(value);
        return;
    }
    uint8_t& pair = row[x / 2];
    pair = x % 2 == 0 ? uint8_t((pair & 0x0F) | (value & 0x0F) << 4) : uint8_t((pair & 0xF0) | (value & 0x0F));
}

// Pixel i of a run or literal: a byte each for 8 bits, the two halves of a byte for 4 bits.
unsigned RunPixel(uint8_t value, int i, int bits) { return bits == 8 ? value : i % 2 == 0 ? value >> 4 : value & 0x0F; }
unsigned LiteralPixel(const uint8_t* literal, int i, int bits) { return bits == 8 ? literal[i] : RunPixel(literal[i / 2], i, bits); }

// The rows of a run-length picture, finished one at a time: the cursor's row is kept as
// indexes at the file's depth and, once the cursor has left it, converted into its place in the
// picture held at the screen's depth. Rows the cursor skips or never reaches are all index 0.
class RleRows {
public:
    RleRows(TBitmap& held, int bits) : held_(held), indexes_(held.Width(), 1, bits)
    {
        indexes_.SetPalette(held.Palette());
    }

    // The cursor's row, row `y` from the bottom.
    uint8_t* Row(int y)
    {
        Finish(y);
        return indexes_.ScanLine(0);
    }

    // Finishes every row below row `y` from the bottom.
    void Finish(int y)
    {
        for (; finished_ < std::min(y, held_.Height()); ++finished_) {
            indexes_.ConvertRow(0, held_.BitsPerPixel(), held_.ScanLine(held_.Height() - 1 - finished_));
            std::memset(indexes_.ScanLine(0), 0, size_t(indexes_.RowSize()));
        }
    }

private:
    TBitmap& held_;
    TBitmap indexes_;
    int finished_ = 0;
};

// Run-length encoded pixels (8 or 4 bits), held only while they are decoded, into a picture of
// the screen's depth. The cursor starts at the bottom-left pixel; a run or literal that would
// leave its row or the picture makes the file invalid. Data that ends without the
// end-of-bitmap mark leaves the rest zero, like short uncompressed data, and returns the
// warning.
std::string DecodeRle(const BmpBytesAt& read, Extent extent, TBitmap& held, int bits)
{
    std::vector<uint8_t> data(size_t(extent.size));
    data.resize(read(extent.offset, data));
    const int width = held.Width(), height = held.Height();
    RleRows rows(held, bits);
    int x = 0, y = 0;  // y counts rows from the bottom
    auto rowFor = [&](int count) {
        if (y >= height || count > width - x)
            ThrowInvalid("the run-length data runs past the picture's edge");
        return rows.Row(y);
    };
    size_t pos = 0;
    while (data.size() - pos >= 2) {
        const uint8_t count = data[pos], value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            uint8_t* row = rowFor(count);
            for (int i = 0; i < count; ++i)
                PutIndex(row, x + i, bits, RunPixel(value, i, bits));
            x += count;
        } else if (value == 0) {  // end of line
            x = 0;
            y = std::min(y + 1, height);
        } else if (value == 1) {  // end of bitmap
            rows.Finish(height);
            return {};
        } else if (value == 2) {  // move right and up
            if (data.size() - pos < 2)
                break;
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
            if (x > width || y > height)
                ThrowInvalid("the run-length data moves past the picture's edge");
        } else {  // `value` literal pixels, padded to a whole number of 16-bit words
            const size_t length = bits == 8 ? value : (value + 1) / 2;
            if (data.size() - pos < length)
                break;
            uint8_t* row = rowFor(value);
            for (int i = 0; i < value; ++i)
                PutIndex(row, x + i, bits, LiteralPixel(data.data() + pos, i, bits));
            x += value;
            pos += std::min(data.size() - pos, (length + 1) & ~size_t{1});
        }
    }
    rows.Finish(height);
    return Msg::RunLengthDataEnds;
}

bool IsRle(const BmpHeaders& headers)
{
    return headers.compression == uint32_t(BmpCompression::Rle8) || headers.compression == uint32_t(BmpCompression::Rle4);
}

// The most pixel data the reader takes: whole rows when uncompressed; for run-length data two
// bytes a pixel (a run of one, or a literal with its padding) and four a row (an end of line or
// a move up), which no encoder exceeds. Saturates instead of overflowing.
uint64_t PixelDataBound(int64_t width, int64_t height, uint32_t bits, bool rle)
{
    if (width <= 0 || height <= 0 || bits == 0 || bits > 32)
        return 0;  // refused before any pixel is read
    const uint64_t rowBytes = rle ? 2 * uint64_t(width) + 4 : (uint64_t(width) * bits + 31) / 32 * 4;
    if (rowBytes > UINT64_MAX / 2 / uint64_t(height))
        return UINT64_MAX / 2;
    return rowBytes * uint64_t(height) + 2;
}

bool CompressionFits(const BmpHeaders& headers)
{
    switch (BmpCompression(headers.compression)) {
    case BmpCompression::None: return true;
    case BmpCompression::Rle8: return headers.bitsPerPixel == 8;
    case BmpCompression::Rle4: return headers.bitsPerPixel == 4;
    case BmpCompression::BitFields: return headers.bitsPerPixel == 16 || headers.bitsPerPixel == 32;
    }
    return false;
}

// Whether the head holds the 54 bytes of the file header and the fields of the headers header
// that the bounds below read; a head that does not is the whole file.
bool HasHeaders(Bytes head)
{
    return head.size() >= BmpFileHeaderSize + BmpInfoHeaderSize && head[0] == 'B' && head[1] == 'M';
}

// How far the headers, the masks and the colour table can reach, judged from the head.
uint64_t HeadersBound(Bytes head)
{
    if (!HasHeaders(head))
        return head.size();
    const uint32_t headerSize = ReadU32(head, BmpFileField::HeaderSize);
    const bool core = headerSize == BmpCoreHeaderSize;
    const uint64_t used = core ? 0 : ReadU32(head, BmpInfoField::ClrUsed);
    const uint64_t entries = std::max<uint64_t>(used, BmpMaxPaletteEntries);
    return BmpFileHeaderSize + uint64_t{headerSize} + BmpMaskBytes + entries * 4;
}

// What makes the headers describe no bitmap made here; nothing when they describe one.
const char* InvalidityOf(const BmpHeaders& headers)
{
    if (!IsBmpDepth(headers.bitsPerPixel))
        return Cause("the header gives a number of bits per pixel that no bitmap has");
    if (!CompressionFits(headers))
        return Cause("the header gives a compression that does not fit its bits per pixel");
    if (headers.width <= 0 || headers.height == 0)
        return Cause("the header gives no width or no height");
    if (headers.height < 0 && IsRle(headers))
        return Cause("the header gives run-length data stored top-down");  // it is always bottom-up
    return nullptr;
}

}  // namespace

BmpHeaders ParseBmpHeaders(Bytes bytes)
{
    Need(bytes, 0, BmpFileHeaderSize);
    if (bytes[0] != 'B' || bytes[1] != 'M')
        ThrowInvalid("the file does not begin with BM");
    BmpHeaders headers;
    headers.pixelOffset = ReadU32(bytes, BmpFileField::PixelOffset);
    Need(bytes, BmpFileField::HeaderSize, 4);
    headers.headerSize = ReadU32(bytes, BmpFileField::HeaderSize);
    if (headers.headerSize != BmpCoreHeaderSize && headers.headerSize < BmpInfoHeaderSize)
        ThrowInvalid("the header's size is none a bitmap has");
    Need(bytes, BmpFileHeaderSize, headers.headerSize);
    if (headers.core())
        ParseCoreHeader(bytes, headers);
    else
        ParseInfoHeader(bytes, headers);
    headers.kept.CoreHeader = headers.core();
    headers.kept.TopDown = headers.height < 0;
    headers.tableOffset = ParseMasks(bytes, headers, BmpFileHeaderSize + headers.headerSize);
    headers.tableEntries = TableEntries(headers);
    Need(bytes, headers.tableOffset, uint64_t{headers.tableEntries} * EntrySize(headers));
    return headers;
}

uint64_t BmpBytesNeeded(Bytes head)
{
    if (!HasHeaders(head))
        return head.size();
    const uint32_t pixelOffset = ReadU32(head, BmpFileField::PixelOffset);
    const uint32_t headerSize = ReadU32(head, BmpFileField::HeaderSize);
    const bool core = headerSize == BmpCoreHeaderSize;
    const int64_t width = core ? ReadU16(head, BmpCoreField::Width) : ReadI32(head, BmpInfoField::Width);
    const int64_t height = core ? ReadU16(head, BmpCoreField::Height) : ReadI32(head, BmpInfoField::Height);
    const uint32_t bits = ReadU16(head, core ? BmpCoreField::BitsPerPixel : BmpInfoField::BitsPerPixel);
    const uint32_t compression = core ? 0 : ReadU32(head, BmpInfoField::Compression);
    return std::max<uint64_t>(HeadersBound(head), pixelOffset) +
           PixelDataBound(width, height < 0 ? -height : height, bits, IsRle({.compression = compression}));
}

int HeldBitsPerPixel(const BmpHeaders& headers, int screenBitsPerPixel)
{
    if (!IsRle(headers) || screenBitsPerPixel <= 8)
        return int(headers.bitsPerPixel);
    return screenBitsPerPixel > 24 ? 32 : screenBitsPerPixel > 16 ? 24 : 16;
}

BmpVerdict CheckBmpHeaders(const BmpHeaders& headers, int heldBitsPerPixel)
{
    if (InvalidityOf(headers))
        return BmpVerdict::Invalid;
    if (!TBitmap::FitsInMemory(headers.width, headers.height < 0 ? -headers.height : headers.height, heldBitsPerPixel))
        return BmpVerdict::TooLarge;
    return BmpVerdict::Valid;
}

TBitmap ReadBmp(Bytes head, uint64_t size, const BmpBytesAt& read, int screenBitsPerPixel, std::string* warning)
{
    if (size == 0) {
        if (warning)
            *warning = Msg::EmptyFile;
        return TBitmap();
    }
    // Headers and a colour table longer than the head (only a file made to be odd has them)
    // are read whole.
    std::vector<uint8_t> longer;
    if (head.size() < size && HeadersBound(head) > head.size()) {
        longer.resize(size_t(std::min(size, HeadersBound(head))));
        longer.resize(read(0, longer));
        head = longer;
    }
    const BmpHeaders headers = ParseBmpHeaders(head);
    const int heldBits = HeldBitsPerPixel(headers, screenBitsPerPixel);
    switch (CheckBmpHeaders(headers, heldBits)) {
    case BmpVerdict::Invalid: ThrowInvalid(InvalidityOf(headers));
    case BmpVerdict::TooLarge: RaisePictureTooLarge();
    case BmpVerdict::Valid: break;
    }
    const int height = int(headers.height < 0 ? -headers.height : headers.height);
    TBitmap bitmap(int(headers.width), height, heldBits);
    bitmap.SetPalette(ReadPalette(head, headers));
    const Extent data = PixelData(headers, size);
    std::string met = IsRle(headers) ? DecodeRle(read, data, bitmap, int(headers.bitsPerPixel))
                                  : DecodeRows(read, data, bitmap, headers.height < 0);
    bitmap.Header() = headers.kept;
    if (warning)
        *warning = std::move(met);
    return bitmap;
}

BmpBytesAt BmpBytesIn(Bytes bytes)
{
    return [bytes](uint64_t offset, std::span<uint8_t> into) {
        const Bytes there = bytes.subspan(std::min<uint64_t>(offset, bytes.size()));
        const size_t n = std::min(into.size(), there.size());
        std::copy_n(there.begin(), n, into.begin());
        return n;
    };
}

TBitmap ReadBmp(Bytes bytes, int screenBitsPerPixel, std::string* warning)
{
    return ReadBmp(bytes, bytes.size(), BmpBytesIn(bytes), screenBitsPerPixel, warning);
}
