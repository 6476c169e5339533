#pragma once
// Facts of the bitmap file format that the reader, the writer and the pixel conversion share.
#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr uint32_t BmpFileHeaderSize = 14;
inline constexpr uint32_t BmpCoreHeaderSize = 12;
inline constexpr uint32_t BmpInfoHeaderSize = 40;
inline constexpr uint32_t BmpInfoHeaderWithMasksSize = 52;  // from here on the masks are inside the header
inline constexpr uint32_t BmpMaskBytes = 12;                // red, green, blue after a 40-byte header
inline constexpr uint32_t BmpMaxPaletteEntries = 256;

// Where each header field lies, counted from the file's first byte; all are little-endian.
namespace BmpFileField {
inline constexpr size_t FileSize = 2;     // 32 bits, then two reserved 16-bit fields
inline constexpr size_t PixelOffset = 10;  // 32 bits
inline constexpr size_t HeaderSize = BmpFileHeaderSize;  // 32 bits, opening either header
}  // namespace BmpFileField

// The core header's fields, all 16 bits.
namespace BmpCoreField {
inline constexpr size_t Width = BmpFileHeaderSize + 4;
inline constexpr size_t Height = BmpFileHeaderSize + 6;
inline constexpr size_t Planes = BmpFileHeaderSize + 8;
inline constexpr size_t BitsPerPixel = BmpFileHeaderSize + 10;
}  // namespace BmpCoreField

// The info header's fields: 32 bits but for the 16-bit Planes and BitsPerPixel.
namespace BmpInfoField {
inline constexpr size_t Width = BmpFileHeaderSize + 4;
inline constexpr size_t Height = BmpFileHeaderSize + 8;
inline constexpr size_t Planes = BmpFileHeaderSize + 12;
inline constexpr size_t BitsPerPixel = BmpFileHeaderSize + 14;
inline constexpr size_t Compression = BmpFileHeaderSize + 16;
inline constexpr size_t ImageSize = BmpFileHeaderSize + 20;
inline constexpr size_t XPelsPerMeter = BmpFileHeaderSize + 24;
inline constexpr size_t YPelsPerMeter = BmpFileHeaderSize + 28;
inline constexpr size_t ClrUsed = BmpFileHeaderSize + 32;
inline constexpr size_t ClrImportant = BmpFileHeaderSize + 36;
}  // namespace BmpInfoField

// The bits per pixel a bitmap can have.
constexpr bool IsBmpDepth(uint32_t bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

enum class BmpCompression : uint32_t { None = 0, Rle8 = 1, Rle4 = 2, BitFields = 3 };

// A colour table entry, as the file stores it (4 bytes; 3 without Reserved in the core form).
struct TRGBQuad {
    uint8_t Blue = 0, Green = 0, Red = 0, Reserved = 0;
    bool operator==(const TRGBQuad&) const = default;
};

using TChannelMasks = std::array<uint32_t, 3>;  // red, green, blue

// The masks a 16- or 32-bit bitmap without bit fields uses: 5-5-5 and 8-8-8.
constexpr TChannelMasks DefaultMasks(int bitsPerPixel)
{
    if (bitsPerPixel == 16)
        return {0x7C00, 0x03E0, 0x001F};
    return {0xFF0000, 0x00FF00, 0x0000FF};
}
