/*
 * Reads only an icon file's 6-byte header and the size bytes of its first 16-byte directory entry.
 */
#include "Icon.h"

#include "Exception.h"
#include "LittleEndian.h"
#include "Messages.h"

namespace {

constexpr size_t HeaderSize = 6;
constexpr size_t EntrySize = 16;

// The directory stores 256 as 0 in its one-byte width and height.
int EntrySide(uint8_t value) { return value == 0 ? 256 : value; }

}  // namespace

void TIcon::LoadFromBytes(std::span<const uint8_t> bytes)
{
    if (bytes.size() < HeaderSize)
        throw EReadError(Msg::ReadError);
    const uint16_t type = ReadU16(bytes, 2);
    const uint16_t count = ReadU16(bytes, 4);
    if (type != 0 && type != 1)
        throw EInvalidGraphic(Msg::InvalidIcon);
    // A count of 0 gives a 0 x 0 icon, so no entry bytes are needed.
    if (count == 0) {
        width_ = height_ = 0;
        return;
    }
    if (bytes.size() < HeaderSize + EntrySize)
        throw EReadError(Msg::ReadError);
    // Byte 0 means 256 pixels; byte 48 means 48.
    width_ = EntrySide(bytes[HeaderSize]);
    height_ = EntrySide(bytes[HeaderSize + 1]);
}
