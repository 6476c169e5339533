#include "Metafile.h"

#include "Exception.h"
#include "LittleEndian.h"
#include "Messages.h"

#include <cstdlib>

namespace {

constexpr uint32_t EmfHeaderType = 1;           // EMR_HEADER, the first record
constexpr size_t EmfHeaderSize = 88;
constexpr uint32_t EmfSignature = 0x464D4520;  // " EMF"
constexpr uint32_t PlaceableKey = 0x9AC6CDD7;
constexpr size_t PlaceableHeaderSize = 22;
constexpr int ScreenDpi = 96;
constexpr int HundredthsOfMmPerInch = 2540;

struct Size {
    int Width = 0;
    int Height = 0;
};

// A length in units of which perInch make an inch, in pixels at 96 dpi, rounded.
int ToPixels(int64_t from, int64_t to, int64_t perInch)
{
    return static_cast<int>((std::llabs(to - from) * ScreenDpi + perInch / 2) / perInch);
}

// The frame (rclFrame) is in hundredths of a millimetre.
Size EnhancedSize(std::span<const uint8_t> bytes)
{
    if (bytes.size() < EmfHeaderSize)
        throw EReadError(Msg::ReadError);
    if (ReadU32(bytes, 40) != EmfSignature)
        throw EInvalidGraphic(Msg::InvalidMetafile);
    return {ToPixels(ReadI32(bytes, 24), ReadI32(bytes, 32), HundredthsOfMmPerInch),
            ToPixels(ReadI32(bytes, 28), ReadI32(bytes, 36), HundredthsOfMmPerInch)};
}

// The placeable header: key, handle, bounding box (left, top, right, bottom), units per
// inch, reserved, and the XOR of the ten words before the checksum.
Size PlaceableSize(std::span<const uint8_t> bytes)
{
    if (bytes.size() < PlaceableHeaderSize)
        throw EReadError(Msg::ReadError);
    uint16_t checksum = 0;
    for (size_t offset = 0; offset < 20; offset += 2)
        checksum ^= ReadU16(bytes, offset);
    const uint16_t inch = ReadU16(bytes, 14);
    // A zero unit would leave the size undefined (and divide by zero).
    if (checksum != ReadU16(bytes, 20) || inch == 0)
        throw EInvalidGraphic(Msg::InvalidMetafile);
    return {ToPixels(ReadI16(bytes, 6), ReadI16(bytes, 10), inch),
            ToPixels(ReadI16(bytes, 8), ReadI16(bytes, 12), inch)};
}

}  // namespace

void TMetafile::LoadFromBytes(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 4)
        throw EReadError(Msg::ReadError);
    const uint32_t key = ReadU32(bytes, 0);
    Size size;
    if (key == EmfHeaderType)
        size = EnhancedSize(bytes);
    else if (key == PlaceableKey)
        size = PlaceableSize(bytes);
    else
        throw EInvalidGraphic(Msg::InvalidMetafile);
    width_ = size.Width;
    height_ = size.Height;
}
