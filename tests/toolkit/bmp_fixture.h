#pragma once
// Hand-made bitmap files for the reader and writer tests: little-endian fields appended one by
// one, and a file assembled from its parts.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct LE {
    std::vector<uint8_t> bytes;
    LE& u8(uint8_t v) { return raw({v}); }
    LE& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    LE& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    LE& raw(const std::vector<uint8_t>& v)
    {
        bytes.reserve(bytes.size() + v.size());
        bytes.insert(bytes.end(), v.begin(), v.end());
        return *this;
    }
    LE& str(const std::string& s) { return raw({s.begin(), s.end()}); }
};

// A file with a 40-byte info header. `table` holds 4 bytes an entry, `extra` sits between
// the header and the table (bit-field masks); `pixels` is the pixel data as stored.
inline std::vector<uint8_t> InfoBmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                                    const std::vector<uint8_t>& table, const std::vector<uint8_t>& pixels,
                                    uint32_t clrUsed = 0, const std::vector<uint8_t>& extra = {})
{
    const uint32_t offset = uint32_t(14 + 40 + extra.size() + table.size());
    LE f;
    f.str("BM").u32(uint32_t(offset + pixels.size())).u16(0).u16(0).u32(offset);
    f.u32(40).u32(uint32_t(width)).u32(uint32_t(height)).u16(1).u16(bits).u32(compression);
    f.u32(uint32_t(pixels.size())).u32(2835).u32(2835).u32(clrUsed).u32(0);
    return f.raw(extra).raw(table).raw(pixels).bytes;
}

// A file with the 12-byte core header; `table` holds 3 bytes an entry.
inline std::vector<uint8_t> CoreBmp(uint16_t width, uint16_t height, uint16_t bits,
                                    const std::vector<uint8_t>& table, const std::vector<uint8_t>& pixels)
{
    const uint32_t offset = uint32_t(14 + 12 + table.size());
    LE f;
    f.str("BM").u32(uint32_t(offset + pixels.size())).u16(0).u16(0).u32(offset);
    f.u32(12).u16(width).u16(height).u16(1).u16(bits);
    return f.raw(table).raw(pixels).bytes;
}

// A colour table of `count` entries: entry i is (blue i, green 2i, red 3i).
inline std::vector<uint8_t> Table(int count, int entrySize = 4)
{
    LE t;
    for (int i = 0; i < count; ++i) {
        t.u8(uint8_t(i)).u8(uint8_t(2 * i)).u8(uint8_t(3 * i));
        if (entrySize == 4)
            t.u8(0);
    }
    return t.bytes;
}
