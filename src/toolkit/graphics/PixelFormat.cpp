/*
 * ExpandRow picks a path by source depth: 8 bits or fewer go through the palette, 24 bits are
 * copied or widened, and every other depth is decoded through the three channel masks. Each path
 * writes its pixels through PutColour, which packs 5-5-5 or writes blue, green, red and an
 * optional zero byte.
 */
#include "PixelFormat.h"

#include <bit>
#include <cstring>

namespace {

struct Channel {
    uint32_t mask;
    int shift;
    uint64_t max;  // the channel's all-ones value
};

Channel MakeChannel(uint32_t mask)
{
    // A zero mask gives shift 0 and max 0, which Scale turns into 0 for every pixel.
    const int shift = mask == 0 ? 0 : std::countr_zero(mask);
    return {mask, shift, uint64_t{mask} >> shift};
}

uint8_t Scale(uint32_t pixel, const Channel& c)
{
    if (c.max == 0)
        return 0;
    const uint64_t v = (pixel & c.mask) >> c.shift;
    // An 8-bit channel is already in 0..255, so the division is skipped.
    if (c.max == 255)
        return static_cast<uint8_t>(v);
    // Rounds to the nearest value: for a 5-bit channel (max 31), v = 16 gives (4080 + 15) / 31 =
    // 132 and v = 31 gives 255.
    return static_cast<uint8_t>((v * 255 + c.max / 2) / c.max);
}

void PutColour(uint8_t* out, uint8_t blue, uint8_t green, uint8_t red, int bytes)
{
    if (bytes == 2) {  // 5-5-5: each channel keeps its top five bits
        // Red lands in bits 10 to 14 and bit 15 stays 0; the low byte is written first.
        const unsigned pixel = unsigned(red >> 3) << 10 | unsigned(green >> 3) << 5 | unsigned(blue >> 3);
        out[0] = uint8_t(pixel);
        out[1] = uint8_t(pixel >> 8);
        return;
    }
    out[0] = blue;
    out[1] = green;
    out[2] = red;
    if (bytes == 4)
        out[3] = 0;
}

void ExpandIndexed(const uint8_t* source, int bits, std::span<const TRGBQuad> palette, int width,
                   uint8_t* out, int bytes)
{
    const int perByte = 8 / bits;
    const unsigned valueMask = (1u << bits) - 1;
    for (int x = 0; x < width; ++x, out += bytes) {
        // Pixels are packed from the most significant bits: at 4 bits, even x takes shift 4 and
        // odd x shift 0.
        const int shift = 8 - bits * (x % perByte + 1);
        const unsigned index = (source[x / perByte] >> shift) & valueMask;
        const TRGBQuad c = index < palette.size() ? palette[index] : TRGBQuad{};
        PutColour(out, c.Blue, c.Green, c.Red, bytes);
    }
}

void ExpandMasked(const uint8_t* source, int bits, const TChannelMasks& masks, int width,
                  uint8_t* out, int bytes)
{
    const Channel red = MakeChannel(masks[0]), green = MakeChannel(masks[1]), blue = MakeChannel(masks[2]);
    const int step = bits / 8;
    for (int x = 0; x < width; ++x, source += step, out += bytes) {
        // Source pixels are little-endian; a 16-bit pixel reads two bytes and steps by two.
        uint32_t pixel = uint32_t{source[0]} | uint32_t{source[1]} << 8;
        if (step == 4)
            pixel |= uint32_t{source[2]} << 16 | uint32_t{source[3]} << 24;
        PutColour(out, Scale(pixel, blue), Scale(pixel, green), Scale(pixel, red), bytes);
    }
}

void Expand24(const uint8_t* source, int width, uint8_t* out, int bytes)
{
    if (bytes == 3) {
        // A 24-bit row is already blue, green, red, so it is copied as it is.
        std::memcpy(out, source, size_t(width) * 3);
        return;
    }
    for (int x = 0; x < width; ++x, source += 3, out += bytes)
        PutColour(out, source[0], source[1], source[2], bytes);
}

}  // namespace

void ExpandRow(const uint8_t* source, int sourceBits, std::span<const TRGBQuad> palette,
               const TChannelMasks& masks, int width, uint8_t* destination, int destinationBytes)
{
    // Any depth above 8 other than 24 takes the mask path, stepping bits / 8 bytes a pixel.
    if (sourceBits <= 8)
        ExpandIndexed(source, sourceBits, palette, width, destination, destinationBytes);
    else if (sourceBits == 24)
        Expand24(source, width, destination, destinationBytes);
    else
        ExpandMasked(source, sourceBits, masks, width, destination, destinationBytes);
}
