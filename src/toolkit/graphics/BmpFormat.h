#pragma once
// Facts of the bitmap file format that the reader, the writer and the pixel conversion share.
#include <array>
#include <cstdint>

inline constexpr uint32_t BmpFileHeaderSize = 14;
inline constexpr uint32_t BmpCoreHeaderSize = 12;
inline constexpr uint32_t BmpInfoHeaderSize = 40;
inline constexpr uint32_t BmpInfoHeaderWithMasksSize = 52;  // from here on the masks are inside the header
inline constexpr uint32_t BmpMaskBytes = 12;                // red, green, blue after a 40-byte header
inline constexpr uint32_t BmpMaxPaletteEntries = 256;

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
