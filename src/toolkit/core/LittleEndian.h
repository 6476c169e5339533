#pragma once
// Little-endian fields of file formats: picture headers and the settings store's integers.
// Readers check that the bytes exist before they call these.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline uint16_t ReadU16(std::span<const uint8_t> bytes, size_t offset)
{
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

inline uint32_t ReadU32(std::span<const uint8_t> bytes, size_t offset)
{
    return static_cast<uint32_t>(ReadU16(bytes, offset)) |
           static_cast<uint32_t>(ReadU16(bytes, offset + 2)) << 16;
}

inline int16_t ReadI16(std::span<const uint8_t> bytes, size_t offset)
{
    return static_cast<int16_t>(ReadU16(bytes, offset));
}

inline int32_t ReadI32(std::span<const uint8_t> bytes, size_t offset)
{
    return static_cast<int32_t>(ReadU32(bytes, offset));
}

// The four bytes of a 32-bit value, low byte first.
inline std::array<uint8_t, 4> U32Bytes(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// Stores a value at a field's place in bytes that already reach past it.
inline void WriteU16(std::span<uint8_t> bytes, size_t offset, uint16_t v)
{
    bytes[offset] = uint8_t(v);
    bytes[offset + 1] = uint8_t(v >> 8);
}

inline void WriteU32(std::span<uint8_t> bytes, size_t offset, uint32_t v)
{
    WriteU16(bytes, offset, uint16_t(v));
    WriteU16(bytes, offset + 2, uint16_t(v >> 16));
}

inline void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

inline void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    const std::array<uint8_t, 4> bytes = U32Bytes(v);
    out.insert(out.end(), bytes.begin(), bytes.end());
}
